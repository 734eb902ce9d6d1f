// Opens the publisher's pages outside the game: the store search for the publisher, or one of a
// few web pages with campaign-tracking query keys. Links are built only from the constants
// below; every value put into a query is URL-encoded, and only well-formed http(s) links are
// ever handed to the platform. Nothing here ever throws: a failed opening is written to the
// debug trace as "Error occurred!".
#pragma once
#include <optional>
#include <string>

namespace toolkit {

class URLList {
 public:
  URLList() = delete;

  // A module's load information: the address it was loaded from.
  struct LoaderInfo {
    std::string url;
  };

  // The hub module's own load information; its host is reported as the traffic source.
  static void setLoaderInfo(std::optional<LoaderInfo> info);
  static const std::optional<LoaderInfo>& loaderInfo();
  // True selects the store search instead of the web links.
  static void setIsAndroid(bool v);
  static bool isAndroid();

  // Opens the link for an action: "moregames" and "logo" (the publisher's web site), "logoS"
  // (one other game's page), "goto1" and "goto2" (related games: none in this build). Any
  // other action opens nothing.
  static void call(const std::string& action = "");

  // The link call() would open, or empty when it opens nothing.
  static std::string linkFor(const std::string& action);

  // The traffic-source host of a loading address: the web scheme taken off, up to the first "/".
  static std::string hostOf(const std::string& loadingAddress);
  // Percent-encoding of a query value (everything but A-Z a-z 0-9 - _ . ~).
  static std::string encode(const std::string& value);
  // An absolute http or https link with a host and nothing unsafe in it.
  static bool wellFormed(const std::string& link);

  // The links of this build.
  static constexpr const char* kStoreSearch =
      "https://play.google.com/store/search?q=pub%3AExample%20Games&c=apps";
  static constexpr const char* kWebSite = "https://www.example.com/";
  static constexpr const char* kOtherGamePage = "https://www.example.com/games/princess-zorelle/";
  static constexpr const char* kOtherGameMedium = "crosspromo";
  static constexpr const char* kCampaign = "princess-zorelle-castle-escape";
  static constexpr const char* kRelatedGame1 = "";
  static constexpr const char* kRelatedGame2 = "";
};

}  // namespace toolkit

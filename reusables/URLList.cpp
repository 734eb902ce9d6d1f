/*
 * Turns an action name into a link and has the platform open it. call() asks linkFor() for the
 * link, which withQuery() and encode() put together, and then lets wellFormed() judge the result
 * before the platform sees it. The load information and the Android switch are shared by the whole
 * run and are read at each linkFor(), so they must be set before the first call that depends on
 * them.
 */
#include "reusables/URLList.h"

#include <cctype>
#include <exception>

#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace toolkit {

namespace {
std::optional<URLList::LoaderInfo>& loaderSlot() {
  static std::optional<URLList::LoaderInfo> info;
  return info;
}
bool& androidSlot() {
  static bool v = false;
  return v;
}

// Only `s` is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// base + query pairs, each value encoded.
std::string withQuery(const std::string& base,
                      std::initializer_list<std::pair<const char*, std::string>> pairs) {
  std::string out = base;
  // A base that already has a query is continued with "&": "p?x=1" with the pair a, "b c" becomes
  // "p?x=1&a=b%20c".
  char sep = base.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : pairs) {
    out += sep;
    out += key;
    out += '=';
    out += URLList::encode(value);
    sep = '&';
  }
  return out;
}
}  // namespace

void URLList::setLoaderInfo(std::optional<LoaderInfo> info) { loaderSlot() = std::move(info); }
const std::optional<URLList::LoaderInfo>& URLList::loaderInfo() { return loaderSlot(); }
void URLList::setIsAndroid(bool v) { androidSlot() = v; }
bool URLList::isAndroid() { return androidSlot(); }

std::string URLList::hostOf(const std::string& address) {
  std::string rest = address;
  if (startsWithNoCase(rest, "http://")) rest = rest.substr(7);
  else if (startsWithNoCase(rest, "https://")) rest = rest.substr(8);
  // With no slash left, find gives npos and substr keeps the whole rest.
  return rest.substr(0, rest.find('/'));
}

std::string URLList::encode(const std::string& value) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte, so a UTF-8 letter of two bytes, 0xC3 0xA9, becomes "%C3%A9". The unsigned
  // type keeps c >> 4 within 0 to 15, the range of kHex.
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool URLList::wellFormed(const std::string& link) {
  size_t hostStart;
  if (startsWithNoCase(link, "https://")) hostStart = 8;
  else if (startsWithNoCase(link, "http://")) hostStart = 7;
  else return false;
  // The host ends at the first "/", "?" or "#", or with the link; an empty one is refused below.
  size_t hostEnd = link.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = link.size();
  if (hostEnd == hostStart) return false;
  for (size_t i = hostStart; i < hostEnd; ++i) {
    unsigned char c = link[i];
    // "@" is not in this set, so a link with a user name before its host is refused.
    if (!(std::isalnum(c) || c == '-' || c == '.' || c == ':')) return false;
  }
  // The whole link must be printable ASCII without spaces; other characters have to arrive
  // percent-encoded.
  for (unsigned char c : link)
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`')
      return false;
  return true;
}

std::string URLList::linkFor(const std::string& action) {
  // On Android the action is not looked at: even an unknown one gives the store search.
  if (isAndroid()) return kStoreSearch;
  const std::string host = loaderInfo() ? hostOf(loaderInfo()->url) : "";
  if (action == "moregames" || action == "logo")
    return withQuery(kWebSite, {{"utm_source", host},
                                {"utm_medium", "moregames"},
                                {"utm_content", "moregames"},
                                {"utm_campaign", kCampaign}});
  if (action == "logoS")
    return withQuery(kOtherGamePage,
                     {{"utm_source", host}, {"utm_medium", kOtherGameMedium}, {"utm_campaign", kCampaign}});
  if (action == "goto1") return kRelatedGame1;
  if (action == "goto2") return kRelatedGame2;
  return "";
}

void URLList::call(const std::string& action) {
  try {
    const std::string link = linkFor(action);
    // An action without a link ends quietly; the trace below is for links that were refused or
    // failed to open.
    if (link.empty()) return;
    if (!wellFormed(link) || !rt::R().platform().openLink(link)) rt::trace("Error occurred!");
  } catch (...) {
    rt::trace("Error occurred!");
  }
}

}  // namespace toolkit

// Promotion lists: the small XML files from which the exit dialog, the more-games panel and
// the promotion overlay take their store links, and the three-tile set the exit dialog and
// the more-games panel share.
//
// List format (XML 1.0, UTF-8):
//   <data><GAME>
//     <PROMO1><link>market://details?id=...</link></PROMO1>  (PROMO2, PROMO3 alike)
//     <INTER><link>...</link><app>1</app><appID>...</appID></INTER>   (exit list only)
//   </GAME></data>
// Entries may come in any order; other elements are ignored. Documents with a DOCTYPE are
// refused, nothing is expanded.
//
// Links come from the network, so only store links of the form
// "market://details?id=" + [A-Za-z0-9._]+ are ever opened; anything else is traced and
// dropped.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/picture.h"

namespace hub {

class PromoList {
 public:
  // Reads a list. Nothing (nullopt) when the text is not well-formed XML, carries a DOCTYPE,
  // or has no `data` root with a `GAME` child.
  static std::optional<PromoList> parse(const std::string& xml);

  // The trimmed text of GAME/<entry>/<child>; nullopt when an element is missing.
  std::optional<std::string> value(const std::string& entry, const std::string& child) const;
  // GAME/PROMOn/link for n = 1..3.
  std::optional<std::string> promoLink(int n) const { return value("PROMO" + std::to_string(n), "link"); }
  // INTER/app reads as the number 1 ("1", " 1 ", "1.0", "01").
  bool interAsksForOverlay() const;

  // Is this a store link we open?
  static bool isStoreLink(const std::string& link);
  // Opens a store link outside the game; anything else is traced (with `who` in front) and
  // not opened. True when the platform took it.
  static bool openStoreLink(const std::string& link, const std::string& who);
  // "1", "1.0", "01" -> 1; not a whole decimal number -> nullopt.
  static std::optional<double> asNumber(const std::string& text);

 private:
  // entry name -> child name -> text
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> entries_;
};

// A new picture loader put on top of `holder` (when there is one) at once, loading the PNG at
// `address` (a server path, or Download::packaged(...)); "complete" or "ioError" follow on it.
// When the holder has a mask, a picture of another size is fitted into the mask's box.
rt::PictureLoaderRef promoPicture(const std::shared_ptr<rt::Container>& holder,
                                  const std::string& address);

// Frame 2 while the pointer is over a clickable button, frame 1 when it leaves; hand cursor.
void promoHover(const std::shared_ptr<rt::DisplayObject>& button, const void* owner);

// Three tiles `joc1`..`joc3` (each with a picture holder `mc`) fed by one promotion list and
// three tile pictures, each with a packaged copy:
//   - the server list is downloaded; when it fails (or cannot be read) the packaged list is
//     read instead; a failed packaged list leaves the tiles without links;
//   - each tile gets a picture loader in its `mc` with the server picture; when the third
//     server picture fails, every tile gets a second loader with its packaged picture, on
//     top (a failure of the first or second alone leaves that tile without a picture);
//   - a click on a tile opens its PROMOn link; before any list has been read it does nothing.
// Everything starts in start() and is kept for the whole run.
class PromoTiles {
 public:
  struct Files {
    std::string serverList;      // "zorelle/promoExit.xml"
    std::string packagedList;    // "promo/promoExit.xml"
    std::string serverPicture;   // "zorelle/promo" + n + ".png"
    std::string packagedPicture; // "promo/promo" + n + ".png"
  };

  // `owner` holds the tiles; `who` prefixes trace lines ("exitAs").
  PromoTiles(const std::shared_ptr<rt::Clip>& owner, Files files, std::string who);
  ~PromoTiles();
  PromoTiles(const PromoTiles&) = delete;
  PromoTiles& operator=(const PromoTiles&) = delete;

  // Starts the list download and the pictures and arms the tiles. Only the first call acts.
  void start();

  // Tile tapped: by the tile's instance name.
  void tapped(const std::string& tileName);

  const std::optional<PromoList>& list() const { return list_; }
  bool packagedPictures() const { return packagedPictures_; }
  // Where the list that was read came from: "", "server" or "package".
  const std::string& listSource() const { return listSource_; }

 private:
  // A new download of the list at `address`; its answer goes to listArrived or listFailed.
  void loadList(const std::string& address, bool fromServer);
  void listArrived(const std::string& body, bool fromServer);
  void listFailed(const std::string& reason);
  void picturesFailed();

  std::weak_ptr<rt::Clip> owner_;
  Files files_;
  std::string who_;
  bool started_ = false;
  bool packagedPictures_ = false;
  bool packagedListTried_ = false;
  std::string listSource_;
  std::array<std::weak_ptr<rt::Clip>, 3> tiles_;
  std::optional<PromoList> list_;
  rt::DownloadRef ldrXML_;
  std::vector<rt::PictureLoaderRef> loaders_;
};

}  // namespace hub

// A module's clip library: symbols, sound classes and picture-holder classes, loaded from the
// module's text files and validated at load.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/library_files.h"
#include "runtime/symbol.h"

namespace rt {

class Clip;
struct SoundAsset;

using ClipFactory = std::function<std::shared_ptr<Clip>()>;

// Code classes attached to symbols, bound per module: a symbol of a module's library whose
// linkage (or, without one, whose own class name) names a class bound under that module is
// created as an instance of that class. Two modules may bind the same name to different
// classes; neither ever sees the other's. A null factory unbinds.
void bindClass(const std::string& module, const std::string& className, ClipFactory factory);
ClipFactory boundClass(const std::string& module, const std::string& className);

class Library : public std::enable_shared_from_this<Library> {
 public:
  // Loads <assetsDir>/<folder>/library.json (see docs/library-format.md) as the library of
  // `module` (default: the folder's name). On failure returns null and sets `error` to a
  // message naming the file, the symbol and the frame.
  // What the load needs to know of the art and sound files comes from the facts recorded
  // beside the library (runtime/library_files.h) while they are fresh, else from the files;
  // every file must exist all the same.
  static std::shared_ptr<Library> load(const std::string& folder, const std::string& assetsDir,
                                       std::string* error, const std::string& module = "");
  // As load(), but reads every file itself (the record is not looked at) and gives in `used`
  // what it needed of each: for the tool that writes the record and the check of it.
  static std::shared_ptr<Library> loadFresh(const std::string& folder,
                                            const std::string& assetsDir, std::string* error,
                                            FileFactsMap* used, const std::string& module = "");
  // Parses a library from JSON text; `folder` is where its art and sounds are looked up.
  static std::shared_ptr<Library> fromJson(const std::string& module, const std::string& folder,
                                           const std::string& fileName, const std::string& text,
                                           std::string* error);

  // The module the library belongs to: its code classes are bound under this name.
  const std::string& module() const { return module_; }
  const std::string& folder() const { return folder_; }
  // The symbol the module's main clip is made from.
  const std::string& mainSymbol() const { return main_; }

  const SymbolDef* symbol(const std::string& className) const;
  bool has(const std::string& className) const;
  // A fresh clip in its authored state (frame 1, created silently). Null, with a trace line,
  // when the class is unknown. Picture-holder classes make empty clips.
  // (Made in clip.cpp: the library itself only holds and checks the data.)
  std::shared_ptr<Clip> create(const std::string& className);
  // A sound class's asset (its samples decoded when first needed), or null.
  std::shared_ptr<SoundAsset> sound(const std::string& className) const;
  // A path inside the module's assets folder.
  std::string resolve(const std::string& relative) const;

  // The library of the current scope's module (null outside any module).
  static std::shared_ptr<Library> current();

  // Turns a sound file into its asset; on failure returns null and sets `error`. The sound
  // system installs one that reads only the file's header. Without one, loading only checks that sound files exist
  // and stores null assets.
  using SoundDecoder =
      std::function<std::shared_ptr<SoundAsset>(const std::string& path, std::string* error)>;
  static void setSoundDecoder(SoundDecoder decoder);
  static SoundDecoder soundDecoder();

  // Used by the loader.
  std::map<std::string, std::shared_ptr<SymbolDef>> symbols;
  std::map<std::string, std::shared_ptr<SoundAsset>> sounds;
  std::vector<std::string> pictureHolders;

 private:
  friend class LibraryParser;
  static std::shared_ptr<Library> loadFrom(const std::string& folder, const std::string& assetsDir,
                                           std::string* error, const std::string& module,
                                           bool useRecord, FileFactsMap* used);
  static std::shared_ptr<Library> parse(const std::string& module, const std::string& folder,
                                        const std::string& fileName, const std::string& text,
                                        std::string* error, const FileFactsMap* recorded,
                                        FileFactsMap* used);
  std::string module_, folder_, main_;
};

}  // namespace rt

// Small XML documents from the network or the package (pugixml underneath).
//
// Parsing never processes a DTD and never expands an entity other than the five predefined
// ones and character references; a document with a DOCTYPE is refused outright. A failed
// parse gives a document that is not ok(), with a message, whose root() is empty: callers
// read it like any document and find nothing.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace rt::xml {

class Document;

// One element (or none: every lookup on an empty element gives an empty element, "" text and
// no attributes, so chains like root().child("GAME").child("INTER").text() never fail).
class Element {
 public:
  Element() = default;

  bool valid() const { return static_cast<bool>(node_); }
  explicit operator bool() const { return valid(); }
  std::string name() const;

  // The first child element with this name (sibling order does not matter to callers).
  Element child(const std::string& name) const;
  // Descends through child names in turn: path({"GAME", "INTER", "app"}).
  Element path(std::initializer_list<std::string> names) const;
  // Child elements, all or those with the name, in document order.
  std::vector<Element> children(const std::string& name = "") const;

  // The element's own character data (text and CDATA children), surrounding white space
  // trimmed.
  std::string text() const;
  // The trimmed text as a whole decimal number ("1", "1.0", "01"; not "1x", "", "0x1").
  std::optional<double> number() const;
  std::optional<std::string> attribute(const std::string& name) const;

 private:
  friend class Document;
  Element(std::shared_ptr<const pugi::xml_document> doc, pugi::xml_node node)
      : doc_(std::move(doc)), node_(node) {}
  std::shared_ptr<const pugi::xml_document> doc_;  // keeps the tree alive
  pugi::xml_node node_;
};

class Document {
 public:
  Document() = default;
  static Document parse(const std::string& text);

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // The document element (empty when the parse failed).
  Element root() const;

 private:
  std::shared_ptr<pugi::xml_document> doc_;
  bool ok_ = false;
  std::string error_ = "nothing parsed";
};

// Parses trimmed text as a whole decimal number; see Element::number.
std::optional<double> parseNumber(const std::string& text);
std::string trim(const std::string& s);

}  // namespace rt::xml

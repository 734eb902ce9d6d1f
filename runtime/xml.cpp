/*
 * Wraps pugixml so that callers read elements by name and never handle raw nodes. Document::parse
 * moves the tree into the Document only after its checks pass, and root() and the child lookups
 * pass the same shared pointer into the elements they find. An Element therefore keeps its tree
 * alive even after the Document is gone.
 */
#include "runtime/xml.h"

#include <cstdlib>

namespace rt::xml {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Accepts an optional sign, then digits with at most one point and at least one digit on either
// side of it: "-.5" gives -0.5 and "5." gives 5. For "1e3" the scan stops at index 1 of 3, so the
// result is nullopt.
std::optional<double> parseNumber(const std::string& raw) {
  const std::string t = trim(raw);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Digits are counted apart from i, which also moves over the sign and the point; otherwise "+."
  // would pass as a number.
  size_t intDigits = 0, fracDigits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++intDigits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++fracDigits;
  }
  if (i != t.size() || intDigits + fracDigits == 0) return std::nullopt;
  return std::strtod(t.c_str(), nullptr);
}

std::string Element::name() const { return node_ ? node_.name() : ""; }

Element Element::child(const std::string& name) const {
  if (!node_) return {};
  for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && name == c.name()) return Element(doc_, c);
  return {};
}

// A name that is not found makes e empty, and the remaining names then fall through it. An empty
// list returns this element itself.
Element Element::path(std::initializer_list<std::string> names) const {
  Element e = *this;
  for (auto& n : names) e = e.child(n);
  return e;
}

std::vector<Element> Element::children(const std::string& name) const {
  std::vector<Element> out;
  if (!node_) return out;
  for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && (name.empty() || name == c.name()))
      out.push_back(Element(doc_, c));
  return out;
}

// Joins direct text and CDATA children only and trims once at the end: "a<b>x</b> c" gives "a c".
std::string Element::text() const {
  if (!node_) return "";
  std::string s;
  for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  return trim(s);
}

std::optional<double> Element::number() const {
  if (!node_) return std::nullopt;
  return parseNumber(text());
}

std::optional<std::string> Element::attribute(const std::string& name) const {
  if (!node_) return std::nullopt;
  pugi::xml_attribute a = node_.attribute(name.c_str());
  // A missing attribute gives nullopt, while one present with an empty value gives "".
  if (!a) return std::nullopt;
  return std::string(a.value());
}

Document Document::parse(const std::string& text) {
  Document d;
  auto doc = std::make_shared<pugi::xml_document>();
  // parse_doctype keeps a DOCTYPE as a node so that it can be refused; pugixml never reads
  // the DTD's declarations and leaves unknown entity references as plain text.
  const unsigned options = pugi::parse_default | pugi::parse_doctype;
  pugi::xml_parse_result r =
      doc->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!r) {
    d.error_ = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    return d;
  }
  for (pugi::xml_node c = doc->first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_doctype) {
      d.error_ = "document type declarations are not accepted";
      return d;
    }
  }
  if (!doc->document_element()) {
    d.error_ = "no document element";
    return d;
  }
  // Stored last, so a Document that failed holds no tree.
  d.doc_ = std::move(doc);
  d.ok_ = true;
  d.error_.clear();
  return d;
}

Element Document::root() const {
  if (!ok_) return {};
  return Element(doc_, doc_->document_element());
}

}  // namespace rt::xml

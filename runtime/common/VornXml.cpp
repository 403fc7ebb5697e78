#include "runtime/common/VornXml.h"

#include <cstdint>
#include <pugixml.hpp>
#include <unordered_set>

#include "runtime/collections/KeyPositions.h"
#include "runtime/encoding/Utf16.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::runtime {
namespace {

constexpr int kMaxDepth = 256;

// pugixml reads the structure; character data comes through as written: CDATA kept, white
// space between elements kept, line ends and attribute white space unchanged, references
// left for Decode below (pugixml would hand an unknown entity on as text and write any code
// point a reference names, both of which this reader refuses). As a fragment, text outside
// the root element reaches the reader, which refuses it, instead of being skipped.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_ws_pcdata | pugi::parse_fragment;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

// A name character that pugixml does not take at the start of a name, and this reader and
// writer do, as the files they have always read and written have it ("<Item 1='one' />").
bool IsExtraNameStart(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The names of a text that begin with a digit, "-" or "." (found before pugixml reads it): in
// pugixml's copy their first character is '_' while it reads, and is put back afterwards.
// pugixml would then take "</2a>" for the end of "<1a>", so end tags are matched here, on the
// names as written. The walk follows pugixml's reading: markup begins at '<'; comments, CDATA,
// processing instructions and declarations are passed over, and so are quoted values.
class NameStarts {
public:
    explicit NameStarts(std::string_view text) : text_(text) { Walk(); }

    // Over pugixml's copy of the text, before it reads it, and after.
    void Hide(std::string& copy) const {
        for (size_t at : marked_) copy[at] = '_';
    }
    void Restore(std::string& copy) const {
        for (size_t at : marked_)
            if (copy[at] == '_') copy[at] = text_[at];
    }
    // Where the first end tag that is not its element's is refused (past its name), or npos.
    size_t mismatch() const { return mismatch_; }

private:
    static constexpr size_t npos = std::string::npos;

    bool At(size_t i, std::string_view what) const { return text_.substr(i, what.size()) == what; }
    size_t SkipSpace(size_t i) const {
        while (i < text_.size() && IsSpace(text_[i])) ++i;
        return i;
    }
    size_t SkipPast(size_t i, std::string_view end) const {
        size_t at = text_.find(end, i);
        return at == npos ? text_.size() : at + end.size();
    }
    // Past the '>' that ends a declaration ("<!DOCTYPE ...>"), over quoted text, comments and
    // the declarations nested in it.
    size_t SkipDeclaration(size_t i) const {
        for (int depth = 0; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '"' || c == '\'') {
                i = text_.find(c, i + 1);
                if (i == npos) return text_.size();
            } else if (At(i, "<!--")) {
                i = SkipPast(i + 4, "-->") - 1;
            } else if (c == '<') {
                ++depth;
            } else if (c == '>' && depth-- == 0) {
                return i + 1;
            }
        }
        return text_.size();
    }
    // The name at i, marked when pugixml would not take its first character.
    std::string_view Name(size_t i) {
        size_t end = i;
        while (end < text_.size() && IsNameChar(text_[end])) ++end;
        if (end > i && IsExtraNameStart(text_[i])) marked_.push_back(i);
        return text_.substr(i, end - i);
    }

    void Walk() {
        std::vector<std::string_view> open;  // the elements not yet ended, innermost last
        for (size_t i = 0; (i = text_.find('<', i)) != npos;) {
            ++i;
            if (At(i, "!--")) {
                i = SkipPast(i + 3, "-->");
            } else if (At(i, "![CDATA[")) {
                i = SkipPast(i + 8, "]]>");
            } else if (At(i, "?")) {
                i = SkipPast(i + 1, "?>");
            } else if (At(i, "!")) {
                i = SkipDeclaration(i + 1);
            } else if (At(i, "/")) {
                std::string_view name = Name(i + 1);
                i = SkipSpace(i + 1 + name.size());
                if (open.empty() || open.back() != name) {
                    mismatch_ = i;
                    return;  // pugixml's reading of the rest no longer matters
                }
                open.pop_back();
            } else if (std::string_view name = Name(i); !name.empty()) {
                open.push_back(name);
                i = StartTagRest(i + name.size(), open);
            }
        }
    }
    // The attributes of a start tag (each after white space: a name, '=', a quoted value) and
    // its end; where pugixml will refuse the tag, the walk goes on at the next '<'.
    size_t StartTagRest(size_t i, std::vector<std::string_view>& open) {
        for (;;) {
            const size_t space = i;
            i = SkipSpace(i);
            if (At(i, "/>")) {
                open.pop_back();
                return i + 2;
            }
            if (i == space || i == text_.size() || !IsNameChar(text_[i])) return i;
            i = SkipSpace(i + Name(i).size());
            if (!At(i, "=")) return i;
            i = SkipSpace(i + 1);
            if (!At(i, "\"") && !At(i, "'")) return i;
            i = text_.find(text_[i], i + 1);
            if (i == npos) return text_.size();
            ++i;
        }
    }

    const std::string_view text_;
    std::vector<size_t> marked_;  // offsets of first characters
    size_t mismatch_ = npos;
};

class Reader {
public:
    // pugixml parses a copy in place, so that every name and value it answers points into
    // the copy and its position is the offset in the text. The copy ends in a NUL: without
    // one pugixml drops a last character of text after the root element.
    explicit Reader(std::string_view xml) : size_(xml.size()), text_(xml), buffer_(xml) {
        buffer_.push_back('\0');
    }

    Result<XmlNode> Read() {
        if (size_t nul = buffer_.find('\0'); nul < size_) return Fail("NUL character", nul);
        const NameStarts names(text_);
        names.Hide(buffer_);
        pugi::xml_document doc;
        auto parsed = doc.load_buffer_inplace(buffer_.data(), buffer_.size(), kParseOptions,
                                              pugi::encoding_utf8);
        names.Restore(buffer_);
        // The first refusal in the text is the one answered.
        if (names.mismatch() != npos &&
            (parsed || names.mismatch() < static_cast<size_t>(parsed.offset)))
            return Fail("mismatched end tag", names.mismatch());
        if (!parsed) return ParseFailure(parsed);
        pugi::xml_node rootElement;
        for (pugi::xml_node child : doc.children()) {
            if (child.type() == pugi::node_element) {
                if (rootElement) return Fail("content after the root element", TagOffset(child));
                rootElement = child;
            } else if (size_t at = ContentOffset(child); at != npos) {
                return Fail(rootElement ? "content after the root element" : "no root element", at);
            }
        }
        if (!rootElement) return Fail("no root element", size_);
        XmlNode root;
        if (!Element(rootElement, root, 0))
            return Result<XmlNode>::Fail(XmlNode::kMalformed, error_);
        return root;
    }

private:
    static constexpr size_t npos = std::string::npos;

    Result<XmlNode> Fail(const std::string& what, size_t offset) {
        Error(what, offset);
        return Result<XmlNode>::Fail(XmlNode::kMalformed, error_);
    }
    bool Error(const std::string& what, size_t offset) {
        if (error_.empty()) error_ = what + " at offset " + std::to_string(offset);
        return false;
    }

    // Where a name or value pugixml answers starts in the text.
    size_t OffsetOf(const char* p) const {
        const char* begin = buffer_.data();
        return p >= begin && p <= begin + size_ ? static_cast<size_t>(p - begin) : size_;
    }
    // The '<' of an element.
    size_t TagOffset(pugi::xml_node element) const {
        ptrdiff_t name = element.offset_debug();
        return name > 0 ? static_cast<size_t>(name - 1) : size_;
    }
    // The first character of text that is not white space, or npos.
    size_t ContentOffset(pugi::xml_node node) const {
        if (node.type() != pugi::node_pcdata && node.type() != pugi::node_cdata) return npos;
        std::string_view text = node.value();
        for (size_t i = 0; i < text.size(); ++i)
            if (!IsSpace(text[i])) return OffsetOf(text.data()) + i;
        return npos;
    }

    Result<XmlNode> ParseFailure(const pugi::xml_parse_result& parsed) {
        size_t at = static_cast<size_t>(parsed.offset);
        switch (parsed.status) {
            case pugi::status_unrecognized_tag:
                return Fail("element without a name", at);
            case pugi::status_bad_pi:
                return Fail("bad processing instruction", at);
            case pugi::status_bad_comment:
                return Fail("unterminated comment", at);
            case pugi::status_bad_cdata:
                return Fail("unterminated CDATA", at);
            case pugi::status_bad_doctype:
                return Fail("bad document type", at);
            case pugi::status_bad_start_element:
                return Fail("bad start tag", at);
            case pugi::status_bad_attribute:
                return Fail("bad attribute", at);
            case pugi::status_bad_end_element:
            case pugi::status_end_element_mismatch:
                // pugixml stops on the last character when the text ends inside an element.
                if (at + 1 >= size_) return Fail("unterminated element", size_);
                // Told where the end tag's '>' was due, past its name.
                while (at < size_ && IsNameChar(buffer_[at])) ++at;
                while (at < size_ && IsSpace(buffer_[at])) ++at;
                return Fail("mismatched end tag", at);
            default:
                return Fail(parsed.description(), at);
        }
    }

    bool Element(pugi::xml_node element, XmlNode& node, int depth) {
        if (depth > kMaxDepth) return Error("elements nested too deeply", TagOffset(element));
        node.name = element.name();
        KeyPositions attributeNames;  // finds a repeated name without a walk per attribute
        for (pugi::xml_attribute attribute : element.attributes()) {
            std::string value;
            if (!Decode(attribute.value(), value)) return false;
            std::string name = attribute.name();
            if (attributeNames.Find(node.attributes, name) != KeyPositions::npos)
                return Error("repeated attribute " + name, OffsetOf(attribute.name()));
            node.attributes.emplace_back(std::move(name), std::move(value));
            attributeNames.Appended(node.attributes);
        }
        for (pugi::xml_node child : element.children()) {
            switch (child.type()) {
                case pugi::node_element: {
                    XmlNode childNode;
                    if (!Element(child, childNode, depth + 1)) return false;
                    node.children.push_back(std::move(childNode));
                    break;
                }
                case pugi::node_cdata:
                    node.text += child.value();
                    break;
                case pugi::node_pcdata:
                    if (!Decode(child.value(), node.text)) return false;
                    break;
                default:
                    break;
            }
        }
        return true;
    }

    // Appends raw character data with its entity and character references decoded.
    bool Decode(const char* rawText, std::string& out) {
        std::string_view raw = rawText;
        auto fail = [&](const char* what) { return Error(what, OffsetOf(rawText)); };
        for (size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] != '&') {
                out.push_back(raw[k]);
                continue;
            }
            size_t semi = raw.find(';', k);
            if (semi == std::string_view::npos) return fail("unterminated entity");
            std::string_view ent = raw.substr(k + 1, semi - k - 1);
            if (ent == "lt")
                out.push_back('<');
            else if (ent == "gt")
                out.push_back('>');
            else if (ent == "amp")
                out.push_back('&');
            else if (ent == "quot")
                out.push_back('"');
            else if (ent == "apos")
                out.push_back('\'');
            else if (ent.size() > 1 && ent[0] == '#') {
                uint32_t cp = 0;
                bool hex = ent[1] == 'x' || ent[1] == 'X';
                std::string_view digits = ent.substr(hex ? 2 : 1);
                if (digits.empty() || digits.size() > 8) return fail("bad character reference");
                for (char c : digits) {
                    int v = (c >= '0' && c <= '9')        ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : -1;
                    if (v < 0) return fail("bad character reference");
                    cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
                }
                if (cp == 0 || cp > 0x10FFFF || Utf16::IsSurrogate(cp))
                    return fail("bad character reference");
                Utf8::Append(out, cp);
            } else {
                return fail("unknown entity");
            }
            k = semi;
        }
        return true;
    }

    const size_t size_;  // of the text
    const std::string_view text_;
    std::string buffer_;  // the text and a NUL, parsed in place
    std::string error_;
};

// Collects what pugixml writes.
class StringSink : public pugi::xml_writer {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override {
        out_.append(static_cast<const char*>(data), size);
    }

private:
    std::string& out_;
};

}  // namespace

Result<XmlNode> XmlNode::Parse(std::string_view xml) {
    return Reader(xml).Read();
}

const std::string* XmlNode::Attribute(std::string_view attName) const {
    for (auto& [k, v] : attributes)
        if (k == attName) return &v;
    return nullptr;
}

const XmlNode* XmlNode::Child(std::string_view childName) const {
    for (auto& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

struct XmlWriter::Tree {
    pugi::xml_document document;
    std::vector<pugi::xml_node> open;  // the elements not yet ended, innermost last
    // The attributes of the innermost element, while it takes them (it has no content yet).
    std::unordered_set<std::string> attributeNames;

    pugi::xml_node Parent() { return open.empty() ? pugi::xml_node(document) : open.back(); }
};

namespace {

Result<void> Refuse(std::string reason) {
    return Result<void>::Fail(XmlWriter::kNotWritable, std::move(reason));
}

// A text as a message shows it: control characters as \xNN.
std::string Shown(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown.push_back(c);
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
    return shown;
}

// A name the reader reads back: not empty, and name characters only.
Result<void> CheckName(std::string_view name, const std::string& kind) {
    if (name.empty()) return Refuse("an " + kind + " name must not be empty");
    for (char c : name)
        if (!IsNameChar(c))
            return Refuse(kind + " name \"" + Shown(name) + "\": '" + Shown({&c, 1}) +
                          "' cannot be part of a name");
    return Ok();
}

// XML has no way to write a NUL character, not even as a reference.
Result<void> CheckCarried(std::string_view text, const std::string& what) {
    if (text.find('\0') == std::string_view::npos) return Ok();
    return Refuse(what + " holds a NUL character, which XML cannot carry");
}

}  // namespace

XmlWriter::XmlWriter() : tree_(std::make_unique<Tree>()) {}
XmlWriter::~XmlWriter() = default;

Result<void> XmlWriter::WriteStartElement(std::string_view name) {
    if (auto checked = CheckName(name, "element"); !checked) return checked;
    auto element = tree_->Parent().append_child(std::string(name).c_str());
    tree_->open.push_back(element);
    tree_->attributeNames.clear();
    return Ok();
}

Result<void> XmlWriter::WriteAttributeString(std::string_view name, std::string_view value) {
    if (auto checked = CheckName(name, "attribute"); !checked) return checked;
    const std::string attribute(name);
    if (tree_->open.empty()) return Refuse("attribute " + attribute + " has no open element");
    if (tree_->open.back().first_child())
        return Refuse("attribute " + attribute + " comes after the content of its element");
    if (auto carried = CheckCarried(value, "the value of attribute " + attribute); !carried)
        return carried;
    if (!tree_->attributeNames.insert(attribute).second)
        return Refuse("repeated attribute " + attribute);
    tree_->open.back().append_attribute(attribute.c_str()).set_value(value.data(), value.size());
    return Ok();
}

Result<void> XmlWriter::WriteString(std::string_view text) {
    if (auto carried = CheckCarried(text, "the text"); !carried) return carried;
    tree_->Parent().append_child(pugi::node_pcdata).set_value(text.data(), text.size());
    return Ok();
}

void XmlWriter::WriteEndElement() {
    if (!tree_->open.empty()) tree_->open.pop_back();
}

const std::string& XmlWriter::str() const {
    std::string compact;
    StringSink sink(compact);
    tree_->document.save(sink, "", pugi::format_raw | pugi::format_no_declaration,
                         pugi::encoding_utf8);
    // An empty element ends in " />", as this writer's output always has; pugixml's compact
    // form leaves the space out. Text has its '<' and '>' escaped, so a '<' opens a tag; a
    // "/>" in a tag but outside its quoted attribute values ends an empty element.
    out_.clear();
    out_.reserve(compact.size());
    bool inTag = false, quoted = false;
    for (size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        if (!inTag)
            inTag = c == '<';
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '>')
            inTag = false;
        else if (!quoted && c == '/' && i + 1 < compact.size() && compact[i + 1] == '>')
            out_.push_back(' ');
        out_.push_back(c);
    }
    return out_;
}

}  // namespace vorn::runtime

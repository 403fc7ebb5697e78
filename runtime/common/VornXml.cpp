#include "runtime/common/VornXml.h"

#include <cstdint>
#include <optional>

#include "runtime/collections/KeyPositions.h"
#include "runtime/encoding/Utf16.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::runtime {
namespace {

constexpr int kMaxDepth = 256;

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::optional<XmlNode> Document() {
        SkipMisc();
        if (!Peek('<')) return Error("no root element");
        XmlNode root;
        if (!Element(root, 0)) return std::nullopt;
        SkipMisc();
        if (i_ != s_.size()) return Error("content after the root element");
        return root;
    }
    std::string error;

private:
    std::nullopt_t Error(const std::string& what) {
        if (error.empty()) error = what + " at offset " + std::to_string(i_);
        return std::nullopt;
    }
    bool Fail(const std::string& what) {
        Error(what);
        return false;
    }
    bool Peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
    bool Starts(std::string_view p) const { return s_.substr(i_, p.size()) == p; }
    void SkipSpace() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    bool SkipPast(std::string_view end) {
        size_t at = s_.find(end, i_);
        if (at == std::string_view::npos) return false;
        i_ = at + end.size();
        return true;
    }
    // Declaration, comments, processing instructions and the document type.
    void SkipMisc() {
        for (;;) {
            SkipSpace();
            if (Starts("\xEF\xBB\xBF")) {
                i_ += 3;
            } else if (Starts("<?")) {
                if (!SkipPast("?>")) return;
            } else if (Starts("<!--")) {
                if (!SkipPast("-->")) return;
            } else if (Starts("<!DOCTYPE")) {
                if (!SkipPast(">")) return;
            } else {
                return;
            }
        }
    }
    static bool NameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.' || c == ':' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    std::string Name() {
        size_t start = i_;
        while (i_ < s_.size() && NameChar(s_[i_])) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }
    bool Decode(std::string_view raw, std::string& out) {
        for (size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] != '&') {
                out.push_back(raw[k]);
                continue;
            }
            size_t semi = raw.find(';', k);
            if (semi == std::string_view::npos) return Fail("unterminated entity");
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
                if (digits.empty() || digits.size() > 8) return Fail("bad character reference");
                for (char c : digits) {
                    int v = (c >= '0' && c <= '9')        ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : -1;
                    if (v < 0) return Fail("bad character reference");
                    cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
                }
                if (cp == 0 || cp > 0x10FFFF || Utf16::IsSurrogate(cp))
                    return Fail("bad character reference");
                Utf8::Append(out, cp);
            } else {
                return Fail("unknown entity");
            }
            k = semi;
        }
        return true;
    }
    bool Element(XmlNode& node, int depth) {
        if (depth > kMaxDepth) return Fail("elements nested too deeply");
        ++i_;  // '<'
        node.name = Name();
        if (node.name.empty()) return Fail("element without a name");
        KeyPositions attributeNames;  // finds a repeated name without a walk per attribute
        for (;;) {
            SkipSpace();
            if (Starts("/>")) {
                i_ += 2;
                return true;
            }
            if (Peek('>')) {
                ++i_;
                break;
            }
            std::string att = Name();
            if (att.empty()) return Fail("bad attribute");
            SkipSpace();
            if (!Peek('=')) return Fail("attribute without a value");
            ++i_;
            SkipSpace();
            if (!Peek('"') && !Peek('\'')) return Fail("attribute value not quoted");
            char q = s_[i_++];
            size_t end = s_.find(q, i_);
            if (end == std::string_view::npos) return Fail("unterminated attribute value");
            std::string value;
            if (!Decode(s_.substr(i_, end - i_), value)) return false;
            i_ = end + 1;
            if (attributeNames.Find(node.attributes, att) != KeyPositions::npos)
                return Fail("repeated attribute " + att);
            node.attributes.emplace_back(std::move(att), std::move(value));
            attributeNames.Appended(node.attributes);
        }
        for (;;) {
            if (i_ >= s_.size()) return Fail("unterminated element " + node.name);
            if (Starts("</")) {
                i_ += 2;
                std::string closing = Name();
                SkipSpace();
                if (closing != node.name || !Peek('>')) return Fail("mismatched end tag");
                ++i_;
                return true;
            }
            if (Starts("<!--")) {
                if (!SkipPast("-->")) return Fail("unterminated comment");
            } else if (Starts("<![CDATA[")) {
                size_t start = i_ + 9;
                if (!SkipPast("]]>")) return Fail("unterminated CDATA");
                node.text.append(s_.substr(start, i_ - 3 - start));
            } else if (Starts("<?")) {
                if (!SkipPast("?>")) return Fail("unterminated processing instruction");
            } else if (Peek('<')) {
                XmlNode child;
                if (!Element(child, depth + 1)) return false;
                node.children.push_back(std::move(child));
            } else {
                size_t end = s_.find('<', i_);
                if (end == std::string_view::npos) end = s_.size();
                if (!Decode(s_.substr(i_, end - i_), node.text)) return false;
                i_ = end;
            }
        }
    }

    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

Result<XmlNode> XmlNode::Parse(std::string_view xml) {
    Parser p(xml);
    auto root = p.Document();
    if (!root) return Result<XmlNode>::Fail(kMalformed, p.error);
    return std::move(*root);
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

std::string XmlWriter::Escape(std::string_view text, bool attribute) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            case '\n':
                out += attribute ? "&#xA;" : "\n";
                break;
            case '\r':
                out += "&#xD;";
                break;
            case '\t':
                out += attribute ? "&#x9;" : "\t";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

void XmlWriter::CloseStartTag() {
    if (startTagOpen_) {
        out_ += ">";
        startTagOpen_ = false;
    }
}

void XmlWriter::WriteStartElement(std::string_view name) {
    CloseStartTag();
    out_ += "<";
    out_ += name;
    open_.emplace_back(name);
    startTagOpen_ = true;
}

void XmlWriter::WriteAttributeString(std::string_view name, std::string_view value) {
    if (!startTagOpen_) return;  // attributes belong to a start tag
    out_ += " ";
    out_ += name;
    out_ += "=\"" + Escape(value, true) + "\"";
}

void XmlWriter::WriteString(std::string_view text) {
    CloseStartTag();
    out_ += Escape(text, false);
}

void XmlWriter::WriteEndElement() {
    if (open_.empty()) return;
    if (startTagOpen_) {
        out_ += " />";
        startTagOpen_ = false;
    } else {
        out_ += "</" + open_.back() + ">";
    }
    open_.pop_back();
}

}  // namespace vorn::runtime

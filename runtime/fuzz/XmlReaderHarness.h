#pragma once

// The XML reader under arbitrary text: a failure is a malformed-text error with a reason; a
// tree that was read, the writer writes back, and read again it is the same tree. Used by
// the fuzz target and, over the committed corpus, by an ordinary test.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/common/VornXml.h"

namespace vorn::runtime::fuzz {

inline Result<void> WriteXmlTree(XmlWriter& writer, const XmlNode& node) {
    if (auto started = writer.WriteStartElement(node.name); !started) return started;
    for (const auto& [name, value] : node.attributes)
        if (auto written = writer.WriteAttributeString(name, value); !written) return written;
    if (!node.text.empty())
        if (auto written = writer.WriteString(node.text); !written) return written;
    for (const auto& child : node.children)
        if (auto written = WriteXmlTree(writer, child); !written) return written;
    writer.WriteEndElement();
    return Ok();
}

// Where the two trees first differ, or empty.
inline std::string XmlTreeDifference(const XmlNode& a, const XmlNode& b, const std::string& at) {
    const std::string here = at + "/" + a.name;
    if (a.name != b.name) return here + ": name " + b.name;
    if (a.attributes != b.attributes) return here + ": attributes";
    if (a.text != b.text) return here + ": text";
    if (a.children.size() != b.children.size()) return here + ": child count";
    for (size_t i = 0; i < a.children.size(); ++i) {
        auto d = XmlTreeDifference(a.children[i], b.children[i], here);
        if (!d.empty()) return d;
    }
    return {};
}

inline std::string RunXmlReaderHarness(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto tree = XmlNode::Parse(text);
    if (!tree) {
        if (tree.code() != XmlNode::kMalformed) return "error code " + std::to_string(tree.code());
        if (tree.message().empty()) return "failure without a reason";
        return {};
    }
    XmlWriter writer;
    if (auto written = WriteXmlTree(writer, *tree); !written)
        return "the writer refused a tree that was read: " + written.message();
    auto again = XmlNode::Parse(writer.str());
    if (!again) return "the written tree does not read back: " + again.message();
    auto difference = XmlTreeDifference(*tree, *again, "");
    if (!difference.empty()) return "writing changed the tree at " + difference;
    return {};
}

}  // namespace vorn::runtime::fuzz

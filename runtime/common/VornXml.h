#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::runtime {

// A small non-validating XML element tree: elements, attributes and text; comments,
// processing instructions and the document type are skipped. A name may begin with any
// character it may hold (letters, digits, '_', '-', '.', ':' and characters beyond ASCII). Entities
// &lt; &gt; &amp; &quot; &apos; and numeric references are decoded; any other reference is refused.
// Text and attribute values are kept as written (line ends and white space included). Input is
// UTF-8.
class XmlNode {
public:
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::vector<XmlNode> children;
    std::string text;  // the concatenated character data directly inside

    // The code of a text that is not well-formed.
    static constexpr int kMalformed = 1;

    // The root element, or kMalformed with the reason and its offset. Elements nested more
    // than 256 deep below the root are refused.
    static Result<XmlNode> Parse(std::string_view xml);

    const std::string* Attribute(std::string_view attName) const;
    const XmlNode* Child(std::string_view childName) const;
};

// Writes elements and attributes as text, escaping what needs it. What the reader would not
// read back as written is refused with its reason (kNotWritable) and nothing of it is
// written: a name that is empty or holds a character no name may hold, a NUL character in a
// value or text, a repeated attribute, an attribute after its element's content.
class XmlWriter {
public:
    static constexpr int kNotWritable = 2;

    XmlWriter();
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    Result<void> WriteStartElement(std::string_view name);
    // Only while the innermost open element has no content yet (it belongs to its start tag).
    Result<void> WriteAttributeString(std::string_view name, std::string_view value);
    Result<void> WriteString(std::string_view text);
    // Closes the innermost open element (" />" when it got no content).
    void WriteEndElement();
    // What was written, open elements closed.
    const std::string& str() const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
    mutable std::string out_;
};

}  // namespace vorn::runtime

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::runtime {

// A small non-validating XML element tree: elements, attributes and text; comments,
// processing instructions and the document type are skipped. Entities &lt; &gt; &amp;
// &quot; &apos; and numeric references are decoded. Input is UTF-8.
class XmlNode {
public:
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::vector<XmlNode> children;
    std::string text;  // the concatenated character data directly inside

    // The code of a text that is not well-formed.
    static constexpr int kMalformed = 1;

    // The root element, or kMalformed with the reason and its offset.
    static Result<XmlNode> Parse(std::string_view xml);

    const std::string* Attribute(std::string_view attName) const;
    const XmlNode* Child(std::string_view childName) const;
};

// Writes elements and attributes as text, escaping what needs it.
class XmlWriter {
public:
    void WriteStartElement(std::string_view name);
    void WriteAttributeString(std::string_view name, std::string_view value);
    void WriteString(std::string_view text);
    // Closes the innermost open element ("/>" when it got no content).
    void WriteEndElement();
    const std::string& str() const { return out_; }

    static std::string Escape(std::string_view text, bool attribute);

private:
    void CloseStartTag();
    std::string out_;
    std::vector<std::string> open_;
    bool startTagOpen_ = false;
};

}  // namespace vorn::runtime

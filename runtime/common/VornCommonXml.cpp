/*
 * Reads attributes from XML nodes and writes an element whose attributes come from a flat list of
 * names and values.
 */
#include "runtime/common/VornCommon.h"
#include "runtime/common/VornXml.h"

namespace vorn::runtime {

const std::string* VornCommon::XmlAttribute(const XmlNode& node, std::string_view attName) {
    return node.Attribute(attName);
}

// The default applies only to an absent attribute; one that is present but empty is returned as
// empty.
std::string VornCommon::ParseXmlNodeAttribute(const XmlNode& node, std::string_view attName,
                                              std::string_view defaultValue) {
    const std::string* v = node.Attribute(attName);
    return v ? *v : std::string(defaultValue);
}

Result<void> VornCommon::WriteElementAttribute(XmlWriter& xw, std::string_view eName,
                                               const std::vector<std::string>& params) {
    if (auto started = xw.WriteStartElement(eName); !started) return started;
    Result<void> written;
    // Entries are taken in pairs, and an odd last name gets an empty value. The first failure
    // stops the loop, but the element is still closed before the error is returned.
    for (size_t i = 0; i < params.size() && written; i += 2)
        written = xw.WriteAttributeString(params[i], i + 1 < params.size() ? params[i + 1] : "");
    xw.WriteEndElement();
    return written;
}

}  // namespace vorn::runtime

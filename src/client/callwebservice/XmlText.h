#pragma once
// Escaping text for XML attribute values and element content, shared by the stand-alone client
// libraries (web service call, download library, portal stand-in) that build XML by hand.
#include <string>

namespace xqxml {

inline std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace xqxml

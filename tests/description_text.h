// A description of the screen as lines of text, one per node, for tests to compare:
//   Button btcSuivant "Commencer" Alt+c focused 25,18 13x3 in Vantelo
#pragma once
#include <string>
#include <vector>

#include "platform/forms/description.h"

namespace platform::test {

// Turns a Description into text that tests can compare: nodeLines keeps the order of the nodes,
// and nodeLine writes each one with the help of roleName. States appear only when they differ from
// the plain case, so an enabled node without selection or focus shows none.
inline const char* roleName(Description::Role r) {
    using R = Description::Role;
    switch (r) {
    case R::Window: return "Window";
    case R::Frame: return "Frame";
    case R::Label: return "Label";
    case R::Button: return "Button";
    case R::Option: return "Option";
    case R::Dialog: return "Dialog";
    case R::Menu: return "Menu";
    case R::MenuItem: return "MenuItem";
    }
    return "?";
}

inline std::string nodeLine(const Description& d, std::size_t i) {
    const Description::Node& n = d.nodes[i];
    std::string s = std::string(roleName(n.role)) + " " + n.id + " \"" + toUtf8(n.name) + "\"";
    // An access key of 0 means there is none.
    if (n.accessKey) s += std::string(" Alt+") + char(n.accessKey);
    if (!n.enabled) s += " disabled";
    if (n.selected) s += " selected";
    if (n.focused) s += " focused";
    s += " " + std::to_string(n.rect.x) + "," + std::to_string(n.rect.y) + " " + std::to_string(n.rect.w) + "x" +
         std::to_string(n.rect.h);
    // A negative parent marks a node without one; otherwise it is an index into d.nodes, written
    // as that node's id.
    if (n.parent >= 0) s += " in " + d.nodes[std::size_t(n.parent)].id;
    return s;
}

inline std::vector<std::string> nodeLines(const Description& d) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < d.nodes.size(); ++i) lines.push_back(nodeLine(d, i));
    return lines;
}

}  // namespace platform::test

#pragma once

#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace e2e {

// One object of an application's accessible tree as assistive technology reads it.
struct AccessibleNode {
    int depth = 0;      // 0: an application
    std::string role;   // AT-SPI's role name ("push button", "page tab", "radio button")
    std::string name;
    std::vector<std::string> states;  // of checked, selected, focused, disabled

    bool Has(const std::string& state) const;
};

// A D-Bus session of the test's own on which the AT-SPI bus starts when asked for (as on a
// desktop), with its folders in a scratch folder; it ends with the object, and the
// accessibility buses with it.
class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Empty when the session runs; else why it could not start (a tool missing).
    const std::string& Missing() const { return missing_; }
    // The value of DBUS_SESSION_BUS_ADDRESS for programs of the session.
    const std::string& Address() const { return address_; }

    // The accessible trees of every application on the bus, depth first; empty when the
    // bus cannot be read.
    std::vector<AccessibleNode> Tree() const;
    // Does the first action of the first object with `role` and `name`: empty when done,
    // else what went wrong.
    std::string Press(const std::string& role, const std::string& name) const;

private:
    // The command that runs the walker with `arguments`.
    std::string Walker(const std::string& arguments) const;

    test::ScratchFolder scratch_;
    std::string missing_;
    std::string address_;
    int daemon_ = 0;
};

}  // namespace e2e

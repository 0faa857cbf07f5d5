#pragma once

// The window-system message numbers and key codes that the application's filters speak.
namespace msg {
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_KEYUP = 0x0101;
inline constexpr unsigned WM_CONTEXTMENU = 0x007B;
inline constexpr unsigned WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr unsigned WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;
inline constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;

inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_SHIFT = 0x10;
inline constexpr unsigned VK_CONTROL = 0x11;
inline constexpr unsigned VK_MENU = 0x12;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
inline constexpr unsigned VK_F1 = 0x70;
inline constexpr unsigned VK_F5 = 0x74;
inline constexpr unsigned VK_F9 = 0x78;
inline constexpr unsigned KeyN = 0x4E;

// Bit 31 of a key message's lParam: set for a release.
inline constexpr unsigned KeyUpBit = 0x80000000u;

// The right-button group that the launcher keeps from its page.
inline bool IsRightButtonGroup(unsigned message) {
    return message == WM_CONTEXTMENU || message == WM_NCRBUTTONDOWN ||
           message == WM_NCRBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
           message == WM_RBUTTONDBLCLK;
}

// Ctrl+N pressed: the key-down of N while Ctrl is held.
inline bool IsCtrlN(unsigned message, unsigned key, unsigned lParam, bool ctrlDown) {
    return message == WM_KEYDOWN && (lParam & KeyUpBit) == 0 && ctrlDown && key == KeyN;
}
} // namespace msg

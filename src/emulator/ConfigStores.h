#pragma once

#include <string>

// The configuration stores inside an emulator's install folder: the shipped
// defaults of each control mode and the user's own copies made from them.
namespace configstores {

inline constexpr int kKeyboardMode = 2;

// The user's store of a control mode: the keyboard one for mode 2, the gamepad
// one for every other mode.
inline std::wstring userStore(int controlMode)
{
    return controlMode == kKeyboardMode ? L"UserKeyBoardCfg" : L"UserGamePadCfg";
}

// The shipped store the user's store of that mode is first copied from.
inline std::wstring defaultStore(int controlMode)
{
    return controlMode == kKeyboardMode ? L"KeyBoardCfg" : L"GamePadCfg";
}

} // namespace configstores

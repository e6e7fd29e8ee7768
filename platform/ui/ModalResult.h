#pragma once
// The result of a modal window or a message box.

namespace korva::ui {

using ModalResult = int;

inline constexpr ModalResult mrNone = 0;
inline constexpr ModalResult mrOk = 1;
inline constexpr ModalResult mrCancel = 2;
inline constexpr ModalResult mrAbort = 3;
inline constexpr ModalResult mrRetry = 4;
inline constexpr ModalResult mrIgnore = 5;
inline constexpr ModalResult mrYes = 6;
inline constexpr ModalResult mrNo = 7;
inline constexpr ModalResult mrAll = 8;
inline constexpr ModalResult mrNoToAll = 9;
inline constexpr ModalResult mrYesToAll = 10;
inline constexpr ModalResult mrHelp = 11;

} // namespace korva::ui

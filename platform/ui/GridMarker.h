#pragma once
// A QTableView with this property set to true is a standard database grid for
// the windows' Enter-key rules, whichever folder the grid class lives in.
namespace korva::ui {

inline constexpr const char* kDBGridProperty = "korvaDBGrid";

} // namespace korva::ui

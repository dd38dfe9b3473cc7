#pragma once

// Units of the stored window layouts, shared by the bill windows and the layout designer so that a
// field dragged in the designer stands at the same place in the bill window.
namespace kvui {

// Header positions and widths (tblBillInfo) are in twips: 15 to a pixel at 96 dpi.
inline constexpr int kTwipsPerPixel = 15;
// Line column widths (tblBillInfoEntry.fWidth) are in grid units of 8 pixels.
inline constexpr int kColumnWidthUnit = 8;

}  // namespace kvui

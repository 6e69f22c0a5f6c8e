#pragma once
// Registers the picker pictures (":/Style/Images/VxM_UIDropdown_Images_*")
// that a static link would otherwise drop. Safe to call more than once.
void initPickerPictures();

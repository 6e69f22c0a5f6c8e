#pragma once
// The head crop of a file that need not be loaded: the crop rectangle
// around its primary face, computed through a throw-away document and
// engine host object of its own. Safe on several pool threads at once.

#include <QString>

#include "CropSettings.h"
#include "HeadCropProperties.h"

// Flips off, angle 0 and the head-crop rectangle of the file; the default
// crop (the whole image) when the file cannot be loaded.
CropSettings getHeadCropSettings(QString path, HeadCropProperties properties);

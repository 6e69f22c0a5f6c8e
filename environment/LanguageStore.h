#pragma once
// Internal to the environment library: the brand's language settings
// store, shared by every program of one brand and independent of the
// application names that initApp sets.

#include <QSettings>

#include <memory>

namespace EnvironmentDetail {

std::unique_ptr<QSettings> languageStore();

} // namespace EnvironmentDetail

#pragma once
// The settings of one batch save job. The editing window only keeps,
// copies and passes one on; the save job gives it its fields.

class JobConfiguration {
public:
    JobConfiguration() = default;
};

/*
 * Copies member by member, so copies share the object behind reservedReference.
 */
#include "JobConfiguration.h"

JobConfiguration::JobConfiguration() = default;
JobConfiguration::JobConfiguration(const JobConfiguration& other) = default;
JobConfiguration& JobConfiguration::operator=(const JobConfiguration& other) = default;
JobConfiguration::~JobConfiguration() = default;

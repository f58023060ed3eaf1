/* What both hosts check, and the language file the test gives them. */
#ifndef TOLKA2_TEST_HOST_TEXTS_H
#define TOLKA2_TEST_HOST_TEXTS_H

#include <tolka2.h>

#if TOLKA2_VERSION_MAJOR != EXPECTED_MAJOR || TOLKA2_VERSION_MINOR != EXPECTED_MINOR || \
    TOLKA2_VERSION_PATCH != EXPECTED_PATCH
#error "tolka2.h names another version than the package configuration"
#endif

/* Exit codes: the step that failed. */
enum {
  kHostLoad = 1,
  kHostMenuText,
  kHostLiteral,
  kHostResource,
  kHostMiss,
  kHostReset,
  kHostVersion,
  kHostCharset,
  kHostUsage,
  kHostWideString
};

#endif

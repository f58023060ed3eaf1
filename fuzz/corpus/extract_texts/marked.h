// Texts marked where they are written; calls.c passes them on by name.
#define BUILT_IN(text) text
static const char* const kGreeting = BUILT_IN("Hello");
static const char* const kDays[] = {BUILT_IN("Monday"), BUILT_IN("Tuesday")};
#define APP_TITLE BUILT_IN("Archiver")
namespace texts {
inline constexpr const char* kBye{BUILT_IN("Bye")};
}

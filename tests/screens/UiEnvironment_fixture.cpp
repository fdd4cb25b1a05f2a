// The screens' tests run in the view layer's test environment.
#include "../platform/ui/UiEnvironment_fixture.cpp"

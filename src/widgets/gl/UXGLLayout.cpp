/*
 * Ties eleven class names to their C++ types in the layout registry, so a layout file can name
 * them. The registration has to come before the loading of a layout that uses these names.
 */
#include "widgets/gl/UXGLLayout.h"

#include "platform/ui/LayoutLoader.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/gl/UXGLSwitch.h"
#include "widgets/gl/UXGLView.h"

void registerUXGLLayoutClasses() {
    using platform::ui::LayoutRegistry;
    // The strings are what layout files contain, so renaming a C++ class must not change its
    // string.
    LayoutRegistry::registerClass<UXGLView>("UXGLView");
    LayoutRegistry::registerClass<UXGLSubview>("UXGLSubview");
    LayoutRegistry::registerClass<UXGLControl>("UXGLControl");
    LayoutRegistry::registerClass<UXGLImage>("UXGLImage");
    LayoutRegistry::registerClass<UXGLButton>("UXGLButton");
    LayoutRegistry::registerClass<UXGLRowButton>("UXGLRowButton");
    LayoutRegistry::registerClass<UXGLSwitch>("UXGLSwitch");
    LayoutRegistry::registerClass<UXGLFilm>("UXGLFilm");
    LayoutRegistry::registerClass<UXGLKnob>("UXGLKnob");
    LayoutRegistry::registerClass<UXGLMeter>("UXGLMeter");
    LayoutRegistry::registerClass<UXGLFader>("UXGLFader");
}

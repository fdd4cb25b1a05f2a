/*
 * Enters six widget classes in the layout registry under names equal to their class names. This
 * has to happen before a layout that uses one of these names is loaded.
 */
#include "screens/utils/DJWidgetsLayout.h"

#include "platform/ui/LayoutLoader.h"
#include "screens/utils/CustomPageControl.h"
#include "screens/utils/DJButtonBiHighlight.h"
#include "screens/utils/DJGLImageRotating.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "screens/utils/DJRadioRolloverSelect.h"

void registerDJWidgetsLayoutClasses() {
    using platform::ui::LayoutRegistry;
    // The string is the name layout files use, so renaming a class here must leave the string as
    // it is.
    LayoutRegistry::registerClass<DJGLRowSyncBlink>("DJGLRowSyncBlink");
    LayoutRegistry::registerClass<DJGLImageRotating>("DJGLImageRotating");
    LayoutRegistry::registerClass<DJRadioRolloverSelect>("DJRadioRolloverSelect");
    LayoutRegistry::registerClass<DJRadioRolloverLatch>("DJRadioRolloverLatch");
    LayoutRegistry::registerClass<DJButtonBiHighlight>("DJButtonBiHighlight");
    LayoutRegistry::registerClass<CustomPageControl>("CustomPageControl");
}

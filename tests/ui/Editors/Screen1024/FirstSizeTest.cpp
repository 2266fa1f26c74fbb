#include "ui/Editors/FirstSizeOnScreen.h"

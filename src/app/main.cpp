// The desktop program.

#include "app/CMorvaneSealerApp.h"

wxIMPLEMENT_APP(CMorvaneSealerApp);

// JUCE includes <Dbghelp.h>; MinGW ships it in lower case and Linux file names are case-sensitive.
#pragma once
#include <dbghelp.h>

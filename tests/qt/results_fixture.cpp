// The moc output of the fixture's controller stand-in goes with this file.
#include "tests/qt/results_fixture.h"

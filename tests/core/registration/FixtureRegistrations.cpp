// Registers the fixture class from a static library; nothing else references
// this file, so only a whole-archive link keeps the registration.
#include "core/ObjectFactory.h"
#include "tests/core/registration/FixtureWidget.h"

template struct Wexel::Runtime::TStaticFactory<CoreTestFixture::CFixtureWidget,
                                               CoreTestFixture::IFixtureWidget>;

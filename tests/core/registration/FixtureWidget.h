// A creatable class used to check load-time registration across link kinds.
#pragma once

namespace CoreTestFixture {

class IFixtureWidget {
 public:
  static constexpr const char* InterfaceId = "{5A1E7C2D-0B44-4E7B-9C1F-2D6A8E3B7F10}";
  virtual int Answer() const = 0;
  virtual ~IFixtureWidget() = default;
};

class CFixtureWidget : public IFixtureWidget {
 public:
  static constexpr const char* ClassId = "{C3D9A8E1-6F20-4B5C-8A7D-1E2F3A4B5C6D}";
  int Answer() const override { return 42; }
};

}  // namespace CoreTestFixture

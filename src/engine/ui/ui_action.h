#pragma once
// Click bindings: authored links from a widget's event to a method of a component, such as
// "MainMenuUI.ClickPlay". A game type makes a method bindable with SLUICE_UI_ACTION at namespace scope
// in its .cpp:
//
//   SLUICE_UI_ACTION(MainMenuUI, ClickPlay);
//
// and a document binds it with a UiBinding record {"target": <component ref>, "method": "ClickPlay"}.
// Methods take no argument. A derived type finds the actions registered for its bases.

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

struct UiBinding {
  Ref<Component> target;
  std::string method;

  static void Fields(FieldTable<UiBinding>& t) {
    t.Field("target", &UiBinding::target).Field("method", &UiBinding::method);
  }
};

namespace UiActions {
// Registers `method` for components of type `typeName`: `accepts` tells whether a component is of that
// type (or derived from it), `invoke` calls the method on one that is.
void Register(std::string typeName, std::string method, std::function<bool(Component&)> accepts,
              std::function<void(Component&)> invoke);
// Calls the method on the target: the action registered for its own type name first, then any
// registered action of that method name that accepts it. False when none does.
bool Invoke(Component& target, const std::string& method);
// Whether some registered action of this name would accept the target.
bool Exists(Component& target, const std::string& method);
}  // namespace UiActions

// Calls every binding whose target still exists; a binding to an unknown method logs an error.
// `owner` names the widget in that message.
void InvokeBindings(const std::vector<UiBinding>& bindings, const std::string& owner);

namespace detail {
struct UiActionRegistrar {
  UiActionRegistrar(const char* type, const char* method, std::function<bool(Component&)> accepts,
                    std::function<void(Component&)> invoke) {
    UiActions::Register(type, method, std::move(accepts), std::move(invoke));
  }
};
}  // namespace detail

}  // namespace sluice

#define SLUICE_UI_ACTION(T, Method)                                                               \
  static const ::sluice::detail::UiActionRegistrar SLUICE_REFLECT_CAT(sluiceUiAction_, __LINE__)( \
      #T, #Method, [](::sluice::Component& c) { return dynamic_cast<T*>(&c) != nullptr; },        \
      [](::sluice::Component& c) { static_cast<T&>(c).Method(); })

#pragma once
// Typing with a game pad: a panel of keys that the pad's focus moves over. A on a key types its
// character into the text field the keyboard was opened for, through that field's filters and
// formatters as a typed key would go; the shift key switches letters between lower and upper
// case, the backspace key deletes, Done closes the keyboard and moves on to the next field of the
// form, and the back key (the panel's close button answers it) closes it and goes back to the
// field. The event system opens it when a pad's A presses a text field. The panel lies over the
// screen, so the focus stays on its keys while it is open; its preview shows what the field holds.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {

class Button;
class InputField;
class Text;
class World;

class OnScreenKeyboard : public Component {
 public:
  // Set by the scene. `keys[i]` types `characters[i]` (letters in lower case).
  std::vector<Ref<Button>> keys;
  std::vector<std::string> characters;
  Ref<Button> shift, backspace, done, close;
  Ref<Text> preview;  // the field's text as it shows

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void Open(InputField& field);
  // Closes it; `moveOn` puts the focus on the form's next field, else back on this one.
  void Close(bool moveOn);
  bool isOpen() const { return open_; }
  InputField* target() const;
  // Types one character (a key's, in the case the shift key says) into the field.
  void Type(const std::string& ch);
  void Backspace();
  void ToggleShift();
  bool upperCase() const { return upper_; }

  // The one in the world, open or not.
  static OnScreenKeyboard* In(World& w);

 private:
  void Relabel();
  std::string Shown(const std::string& ch) const;
  Ref<InputField> target_;
  bool open_ = false;
  bool upper_ = false;
};

}  // namespace Engine

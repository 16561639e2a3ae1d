// The card form's fields show how they stand in their rims: red while the field's notice marks
// it wrong, blue while it has the keyboard, quiet otherwise.

#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/CardFieldMarks.h"

namespace {

using Korvane::App::CardFieldMarks;

// Builds a two-field form by hand. The vectors run in parallel: index 0 is the number field and
// index 1 the CVC field in each of them.
class CardFieldMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
    auto& canvas = w.CreateGameObject("Canvas");
    canvas.AddComponent<Engine::RectTransform>();
    canvas.AddComponent<Engine::Canvas>();
    form = &w.CreateGameObject("form", &canvas.transform());
    form->AddComponent<Engine::RectTransform>();
    // Each field gets a rim under "Box" and a wrong mark under "Notice". The marks start inactive,
    // so both rims should begin quiet.
    for (const char* name : {"InputField_Number", "InputField_CVC"}) {
      auto& field = Node(*form, name);
      auto& text = Node(field, "Text").AddComponent<Engine::Text>();
      auto& input = field.AddComponent<Engine::InputField>();
      input.textComponent = text;
      rims.push_back(&Node(Node(field, "Box"), "Rim").AddComponent<Engine::Image>());
      auto& wrong = Node(Node(field, "Notice"), "W");
      wrong.SetActive(false);
      marks.push_back(&wrong);
      inputs.push_back(&input);
    }
    // Added once the form is complete, so the fields are there when it first runs; the frame lets
    // it run before a test reads a colour.
    form->AddComponent<CardFieldMarks>();
    w.Frames(1);
  }
  Engine::GameObject& Node(Engine::GameObject& parent, const std::string& name) {
    auto& g = w.CreateGameObject(name, &parent.transform());
    g.AddComponent<Engine::RectTransform>();
    return g;
  }

  // Declared before the pointers below, which refer to objects of this world.
  Engine::TestWorld w;
  Engine::GameObject* form = nullptr;
  std::vector<Engine::Image*> rims;
  std::vector<Engine::GameObject*> marks;
  std::vector<Engine::InputField*> inputs;
};

// Colours are read after a frame has run, since a change to a mark or to the focus shows in the
// rim from then on.
TEST_F(CardFieldMarksTest, AWrongFieldsRimTurnsRedAndBackWhenItIsRight) {
  EXPECT_EQ(rims[0]->color, CardFieldMarks::kQuiet);
  marks[0]->SetActive(true);  // its notice says wrong
  w.Frames(1);
  EXPECT_EQ(rims[0]->color, CardFieldMarks::kWrong);
  EXPECT_EQ(rims[1]->color, CardFieldMarks::kQuiet) << "only the wrong one";
  // The focus goes to the other field, so the first rim must end quiet, not blue, once its mark is
  // cleared.
  inputs[1]->ActivateInputField();
  w.Frames(1);
  EXPECT_EQ(rims[1]->color, CardFieldMarks::kFocused);
  marks[0]->SetActive(false);  // typed right, or emptied
  w.Frames(1);
  EXPECT_EQ(rims[0]->color, CardFieldMarks::kQuiet);
}

}  // namespace

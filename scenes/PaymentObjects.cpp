/*
 * Creates the objects the payment code runs on and returns plain pointers to their components,
 * which own nothing. FunctionDefine comes first and takes the deployment settings if there are
 * any; the waiting indicator follows on a separate canvas, then the HTTP manager, the payment
 * centre manager and the reconciler. The waiting cell is handed over as a prefab, a function that
 * fills in a given root object.
 */
#include "scenes/PaymentObjects.h"

#include "art/GameArt.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "net/HttpManager.h"
#include "pay/FunctionDefine.h"
#include "pay/PayCenterManager.h"
#include "pay/PurchaseReconciler.h"
#include "pay/WaittingUI.h"
#include "scenes/UiBuilder.h"
#include "ui/ImageSpiner.h"

namespace Korvane::App {

using namespace Engine;

namespace {
// Above every screen and panel: a request in flight covers whatever asked for it.
constexpr int kWaittingCanvasOrder = 100;
}  // namespace

// The function captures nothing and fetches the art itself, so the prefab stays usable after this
// call returns.
Prefab MakeWaittingCellPrefab() {
  return Prefab("WaittingCell", [](GameObject& root) {
    const GameArt& art = GameArt::Get();
    auto& rect = root.AddComponent<RectTransform>();
    rect.Stretch();
    root.AddComponent<Image>().color = Color(0.02f, 0.03f, 0.10f, 0.55f);  // holds off taps
    // The parts stack inside the panel without touching: it spans -135 to 135 in height, the
    // spinner 38 to 102, the text -32 to 28 and the button -114 to -50.
    Image& panel = Ui::MakeImage(root.transform(), "Panel", art.panel, {0.5f, 0.5f}, {0, 0}, {400, 270},
                                 Color::FromBytes(0x1B, 0x24, 0x5A));
    panel.type = Image::Type::Sliced;
    // The full-size image behind already takes the taps, so the panel and spinner need not.
    panel.raycastTarget = false;
    Image& spinner = Ui::MakeImage(root.transform(), "Spinner", art.iconSpinner, {0.5f, 0.5f}, {0, 70}, {64, 64});
    spinner.raycastTarget = false;
    spinner.gameObject().AddComponent<Utils::ImageSpiner>();
    RectTransform& content = Ui::MakeRect(root.transform(), "Content", {0.5f, 0.5f}, {0, -2}, {370, 60});
    Text& text = Ui::MakeText(content, "Text", "", 25, {0.5f, 0.5f}, {0, 0}, {370, 60});
    text.shadowColor = Color(0, 0, 0, 0.45f);
    // Shown once the wait is long: the player can leave it, the order stays pending.
    Button& wayOut = Ui::MakeButton(root.transform(), "WayOut", art.buttonBlue, "Don't wait", {0.5f, 0.5f}, {0, -82},
                                    {240, 64}, 26);
    wayOut.gameObject().SetActive(false);
  });
}

PaymentObjects BuildPaymentObjects(World& w, const NetWorkPayC::DeploymentSettings* settings) {
  PaymentObjects out;
  auto& fd = w.CreateGameObject("functionDefine").AddComponent<NetWorkPayC::FunctionDefine>();
  if (settings) fd.ApplySettings(*settings);
  out.functionDefine = &fd;

  GameObject& canvas = Ui::MakeCanvas(w, "WaittingCanvas", kWaittingCanvasOrder);
  RectTransform& holder = Ui::MakeRect(canvas.transform(), "waittingUI", {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The rect is made with zero size; stretching it gives a cell placed inside the whole canvas to
  // cover.
  holder.Stretch();
  auto& waitting = holder.gameObject().AddComponent<NetWorkPayC::WaittingUI>();
  waitting.cellPrefab = MakeWaittingCellPrefab();
  out.waittingUI = &waitting;

  out.httpManager = &w.CreateGameObject("httpManager").AddComponent<NetWork::HttpManager>();
  out.payCenterManager = &w.CreateGameObject("payCenterManager").AddComponent<NetWorkPayC::PayCenterManager>();
  out.reconciler = &w.CreateGameObject("purchaseReconciler").AddComponent<NetWorkPayC::PurchaseReconciler>();
  return out;
}

}  // namespace Korvane::App

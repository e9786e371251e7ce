#include "game/city/screens/DefensePopups.h"

#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "game/city/defense/CityWallController.h"
#include "game/city/defense/UserCityWall.h"

namespace veldrane::DefensePopups {

namespace {

/// A notice with one button, which tells its opener when it has closed.
class Notice : public View {
protected:
    void closeThrough(std::string_view buttonId, Value onClose) {
        _onClose = std::move(onClose);
        child(buttonId).onClick([this] { close(); });
    }

private:
    void onUnload() override {
        if (const Value onClose = std::exchange(_onClose, {}))
            onClose();
    }

    Value _onClose;
};

class BannerMessagePopup final : public Notice {
public:
    static ViewDeclaration Elements() {
        return {{"title", MVC::TEXT, MVC::STATE("error_state")},
                {"banner", MVC::IMAGE},
                {"description", MVC::TEXT},
                {"ok", MVC::TEXT}};
    }

private:
    void onLoad(const Value& params) override {
        child("title").setText(params["title"_k]);
        child("title").set("error_state"_k, params["error_state"_k].truthy());
        child("banner").setSrc(params["banner"_k].text());
        child("description").setText(params["description"_k]);
        child("ok").setText(params["button_text"_k]);
        closeThrough("ok", params["on_close"_k]);
    }
};

class InvasionAlertPopup final : public Notice {
public:
    static ViewDeclaration Elements() { return {{"description", MVC::TEXT}, {"ok"}}; }

private:
    void onLoad(const Value& params) override {
        child("description").setText(params["reclaimed"_k] ? "invasion_alert_reclaimed" : "invasion_alert_invaded");
        closeThrough("ok", params["on_close_callback"_k]);
    }
};

class WallDefensePopup final : public View {
public:
    static ViewDeclaration Elements() { return {{"description", MVC::TEXT}, {"act", MVC::TEXT}, {"dismiss"}}; }

private:
    void onLoad(const Value&) override {
        const Ref<UserCityWall> wall = UserCityWall::current();
        const bool burns = wall && wall->isOnFire();
        child("description").setText(burns ? "citywall_burning" : "citywall_standing");
        child("act").setText(burns ? "citywall_extinguish" : "citywall_repair");
        child("act").onClick([this, act = burns ? CityWallController::ExtinguishFire : CityWallController::Repair] {
            act();
            close();
        });
        child("dismiss").onClick([this] { close(); });
    }
};

} // namespace

void Register() {
    MVCView::Register<BannerMessagePopup>("banner_message_popup");
    MVCView::Register<InvasionAlertPopup>("invasion_alert");
    MVCView::Register<WallDefensePopup>("wall_defense_popup");
}

} // namespace veldrane::DefensePopups

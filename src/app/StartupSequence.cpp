/*
 * Drives the main window's start-up as trap steps numbered 100 to 144. Each window change or
 * settings read runs inside one shared Trap, so a failure is reported with its step number and the
 * next step still runs. Values pass between steps through locals such as option and wordAvailable,
 * whose starting values stand when their step fails. Only the word-processor check at step 144
 * decides the result.
 */
#include "app/StartupSequence.h"

#include "app/Desktop.h"
#include "app/FailureTrap.h"
#include "app/Prompts.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "app/StartupValues.h"
#include "app/StartupWordCheck.h"
#include "common/PathHelpers.h"

#include <filesystem>
#include <random>

namespace app {

namespace {

int DrawWithRandomDevice()
{
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(1, 100)(generator);
}

} // namespace

void ApplySkin(StartupWindow& window, const std::string& appFolder)
{
    const std::string skin = common::JoinPath(appFolder, "x/o.cjs");
    std::error_code error;
    // The error_code overload turns a missing or unreadable skin path into a plain false instead
    // of a throw; the skin is then skipped and the background is left alone too.
    if (!std::filesystem::is_regular_file(skin, error))
        return;
    window.useButtonFaceBackground();
    window.applySkinFile(skin);
}

void MaybeOpenMakerSite(SettingsStore& settings, Desktop& desktop, const std::function<int()>& drawOneToHundred)
{
    // An injected draw replaces the random one, so a caller can force or prevent the opening of
    // the site.
    const int n = drawOneToHundred ? drawOneToHundred() : DrawWithRandomDevice();
    if (n != 7)
        return;
    desktop.openUrl(settings.ReadSetting(keys::kMakerSite, keys::kDefaultMakerSite));
}

void SetShortTitle(Prompts& prompts)
{
    prompts.setDefaultTitle(ShortTitle(kProductTitle));
}

bool RunStartup(StartupWindow& window, const StartupServices& services)
{
    Trap trap(services.reporter, kFormLoadLocation);
    SettingsStore& settings = services.settings;

    trap.step(100, [&] { ApplySkin(window, services.appFolder); });
    const std::string pointerFile = common::JoinPath(services.appFolder, "HAND-M.CUR");
    // If the existence check throws, test reports it and answers true, so step 106 still tries to
    // set the pointer.
    if (trap.test(104, [&] { return common::PathExists(pointerFile); }))
        trap.step(106, [&] { window.setCustomPointerImage(pointerFile); });
    trap.step(108, [&] {
        MaybeOpenMakerSite(settings, services.desktop, services.drawOneToHundred);
        if (settings.ReadSetting(keys::kSnapshot, "").empty() && services.buildSampleList)
            services.buildSampleList();
    });
    trap.step(126, [&] {
        window.setCaption(kProductTitle);
        window.setProgramIcon();
        SetShortTitle(services.prompts);
    });
    trap.step(128, [&] { window.addListColumn(kListColumnHeader); });
    trap.step(130, [&] { window.setListColumnWidth(kListColumnTwips); });

    std::string option;
    trap.step(132, [&] { option = settings.ReadSetting(keys::kOption, "1"); });
    // If step 132 failed, option stays empty and ParseNumber throws here. The failing test counts
    // as true, so step 136 selects option 1.
    if (trap.test(134, [&] { return OptionSelectsAccept(option); }))
        trap.step(136, [&] { window.selectOption1(); });
    else
        trap.step(138, [&] { window.selectOption2(); });

    trap.step(140, [&] { window.setCheck1State(CheckBoxStateFromText(settings.ReadSetting(keys::kCheck1, "0"))); });
    trap.step(142, [&] {
        // The default follows the desktop on every start, but only an unset key takes it.
        const std::string fallback = DefaultOutputFolder(services.desktopFolder ? services.desktopFolder() : "");
        window.setText1(settings.ReadSetting(keys::kText1, fallback));
    });

    // Starts true, so the window is still shown when step 144 itself throws.
    bool wordAvailable = true;
    trap.step(144, [&] { wordAvailable = CheckWordAvailable(services.automation, services.prompts); });
    return wordAvailable;
}

} // namespace app

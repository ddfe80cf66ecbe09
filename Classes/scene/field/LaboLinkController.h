// LaboLinkController: the field's side of the laboratory. The grade card that greets a grade just bought (after
// "delayLaboGradeUpPopup" seconds on the field), the one-time request for notification consent at grade
// "minPushDialogLaboratoryGrade", and the tutorial's last step that follows them.
//
// Owned by the MainScene it serves; the popups it opens are the scene's children, its timer runs on the scene.
// Engine thread only.
#pragma once

class MainScene;

class LaboLinkController {
public:
    static constexpr const char* kGradeUpTimer = "laboGradeUpPopupDelay";

    explicit LaboLinkController(MainScene& scene) : m_scene(scene) {}

    // The greeting of a grade bought in the laboratory, when one is due.
    void scheduleGradeUpPopup();
    void showLaboGradeUpPopup();
    void showNotiConfirmPopupIfPossible();
    // Consent is asked only while notifications are not registered and exactly at grade
    // "minPushDialogLaboratoryGrade", not above it.
    static bool canOfferNotiConfirm(bool registered, int laboratoryGrade);

private:
    MainScene& m_scene;
};

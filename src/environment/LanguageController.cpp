/*
 * Registers the two language controller classes and implements the component that loads a language
 * package into an XML document and owns a TLangReader over it. The package comes from XMLText when
 * that holds any text, otherwise from FileName; changing either one closes the package. Opening
 * builds the document, then the reader, copies the current exclusions into it, and routes the
 * reader's load events through the controller's virtual Do methods. Active is worked out from the
 * document rather than kept as a flag. While the component is being read from a description,
 * SetActive only records the request, and Loaded carries it out.
 */
#include "environment/LanguageController.h"

#include "platform/core/SysUtils.h"

using namespace plat;

namespace qm {

// Every TLanguageController property and event is registered unpublished; TQmLangController
// publishes a subset of them and adds its own two properties.
PLAT_REGISTER_CLASS(TLanguageController, TComponent) {
    b.Property("Active", &Self::Active, &Self::SetActive).Default(0).Unpublished();
    b.Property("FileName", &Self::FileName, &Self::SetFileName).Unpublished();
    b.Property("XMLText", &Self::XMLText, &Self::SetXMLText).Unpublished();
    b.Property("ExcludeControls", &Self::ExcludeControls, &Self::SetExcludeControls).Unpublished();
    b.Event("BeforeOpen", &Self::BeforeOpen).Unpublished();
    b.Event("AfterOpen", &Self::AfterOpen).Unpublished();
    b.Event("BeforeClose", &Self::BeforeClose).Unpublished();
    b.Event("AfterClose", &Self::AfterClose).Unpublished();
    b.Event("BeforeLoadComponent", &Self::BeforeLoadComponent).Unpublished();
    b.Event("AfterLoadComponent", &Self::AfterLoadComponent).Unpublished();
}

PLAT_REGISTER_CLASS(TQmLangController, TLanguageController) {
    b.Publish({"Active", "AfterClose", "AfterOpen", "BeforeClose", "BeforeOpen", "AfterLoadComponent",
               "BeforeLoadComponent", "ExcludeControls"});
    b.Property("LangPackageName", &Self::LangPackageName, &Self::SetLangPackageName);
    b.Property("DesignType", &Self::DesignType, &Self::SetDesignType).Default(dtClient);
}

TLanguageController::TLanguageController(TComponent* owner)
    : TComponent(owner), fExcludeControls(std::make_unique<TStringList>()), fXMLText(std::make_unique<TStringList>()) {
    // These handlers make edits to either list in place act like the setters: a text change closes
    // the package, and an exclusion change reaches the open reader.
    fXMLText->OnChange = plat::TNotifyEvent::Of<&TLanguageController::XMLTextChanged>(this);
    fExcludeControls->OnChange = plat::TNotifyEvent::Of<&TLanguageController::ExcludeControlsChanged>(this);
}

TLanguageController::~TLanguageController() {
    // The handlers are detached first, so no change to the lists from here on calls back into the
    // controller.
    fXMLText->OnChange.Clear();
    fExcludeControls->OnChange.Clear();
}

void TLanguageController::SetFileName(const std::string& fileName) {
    if (fileName == fFileName) return;
    // The new name is stored before XMLText is cleared, because the clear runs XMLTextChanged;
    // that handler sees an empty text, keeps the name and closes.
    fFileName = fileName;
    fXMLText->Clear();
    SetActive(false);
}

void TLanguageController::SetXMLText(TStrings* text) {
    if (text)
        fXMLText->Assign(text);
    else
        fXMLText->Clear();
}

void TLanguageController::XMLTextChanged(TObject*) {
    // While loading, the name is kept, so a description that carries both keeps both; Open still
    // prefers a non-empty text.
    if (!IsLoading() && !fXMLText->Text().empty()) fFileName.clear();
    SetActive(false);
}

void TLanguageController::SetExcludeControls(TStrings* list) {
    if (list)
        fExcludeControls->Assign(list);
    else
        fExcludeControls->Clear();
}

void TLanguageController::ExcludeControlsChanged(TObject*) {
    // The reader exists only while the package is open; a closed controller gets the list copied
    // in by Open instead.
    if (fReader) fReader->Exclusions()->Assign(fExcludeControls.get());
}

bool TLanguageController::Active() const {
    return fDocument && !fDocument->DocumentElement().IsNull();
}

void TLanguageController::SetActive(bool value) {
    // Loaded replays a recorded true; a recorded false needs no replay, because nothing is open
    // yet.
    if (IsLoading()) {
        fStreamedActive = value;
        return;
    }
    // Setting the current state again does nothing, so neither the open events nor the close
    // events fire.
    if (value == Active()) return;
    if (value)
        Open();
    else
        Close();
}

void TLanguageController::Loaded() {
    TComponent::Loaded();
    if (fStreamedActive) SetActive(true);
}

void TLanguageController::Open() {
    DoBeforeOpen();
    // Whatever was open is dropped first, so a failed open leaves the controller closed (Active
    // false): BeforeOpen has fired but AfterOpen never does.
    fReader.reset();
    fDocument.reset();
    auto doc = std::make_unique<TXmlDocument>();
    bool ok;
    const bool fromText = !fXMLText->Text().empty();
    if (fromText) {
        ok = doc->LoadXML(fXMLText->Text());
    } else {
        // With an empty name the message reads "Cannot Find File !".
        if (fFileName.empty()) throw LanguageControllerError("Cannot Find File " + fFileName + "!");
        ok = doc->Load(fFileName);
    }
    if (!ok || doc->DocumentElement().IsNull()) {
        // The parser's reason is preferred; the fallback text depends on whether the text or the
        // file was parsed.
        std::string reason = doc->ParseError().Reason;
        if (reason.empty())
            reason = fromText ? std::string("The package text is not an XML document") : "Cannot Find File " + fFileName + "!";
        throw LanguageControllerError(reason);
    }
    // The document is stored only after it is known to have a root element, so Active turns true
    // only here.
    fDocument = std::move(doc);
    fReader = std::make_unique<TLangReader>(*fDocument);
    fReader->Exclusions()->Assign(fExcludeControls.get());
    // The reader's events go through the virtual Do methods, so a subclass can intercept them as
    // well as the handlers assigned to the controller.
    fReader->AfterLoadComponent = TLoadComponentEvent::Of<&TLanguageController::DoAfterLoadComponent>(this);
    fReader->BeforeLoadComponent = TLoadComponentEvent::Of<&TLanguageController::DoBeforeLoadComponent>(this);
    DoAfterOpen();
}

void TLanguageController::Close() {
    DoBeforeClose();
    // The reader goes before the document, in the same order as in Open.
    fReader.reset();
    fDocument.reset();
    DoAfterClose();
}

TLangReader* TLanguageController::GetReader() const {
    if (!Active()) throw LanguageControllerError("No active LanguageController!");
    return fReader.get();
}

void TLanguageController::DoBeforeOpen() { BeforeOpen(this); }
void TLanguageController::DoAfterOpen() { AfterOpen(this); }
void TLanguageController::DoBeforeClose() { BeforeClose(this); }
void TLanguageController::DoAfterClose() { AfterClose(this); }
void TLanguageController::DoAfterLoadComponent(TComponent* component, TXmlNode node) {
    AfterLoadComponent(component, node);
}
void TLanguageController::DoBeforeLoadComponent(TComponent* component, TXmlNode node) {
    BeforeLoadComponent(component, node);
}

TQmLangController::TQmLangController(TComponent* owner) : TLanguageController(owner) {}

void TQmLangController::SetLangPackageName(const std::string& name) {
    if (name == fLangPackageName) return;
    fLangPackageName = name;
    // The path is built from the DesignType at the time of this call; SetFileName closes the
    // package only if the resulting path differs from the current one.
    SetFileName(LanguagePackageFile(fDesignType, name));
}

}  // namespace qm

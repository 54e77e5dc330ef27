#pragma once
// Reads form descriptions (classes/DfmParser.h: the text format and its parser) into components:
// creates the objects, sets their properties, resolves references and runs Loaded.
#include "platform/classes/Classes.h"
#include "platform/classes/DfmParser.h"

namespace plat {

// Reads the descriptions of the instance's class and its ancestors up to (not including)
// `rootAncestor`, the most basic first, into the instance (a form or data module being created).
// Answers false when none of the classes has a description.
bool InitInheritedComponent(TComponent* instance, const TClassInfo& rootAncestor);
// Reads one description into an existing root.
void ReadDescriptionInto(TComponent* root, const std::string& text, const std::string& source);
void ReadDescriptionFile(TComponent* root, const std::string& fileName);
// Reads a registered description resource by name into an existing root.
void ReadDescriptionResource(TComponent* root, const std::string& resourceName);
// Creates the root from the description's class (a form class that is not registered becomes a
// TForm) and reads the description into it; `owner` owns the new root.
TComponent* CreateFromDescription(const std::string& text, const std::string& source, TComponent* owner);

}  // namespace plat

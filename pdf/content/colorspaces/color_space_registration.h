#pragma once

class TdxPDFObjectFactory;

// Registers the colour-space families built here (CalGray, CalRGB, DeviceN,
// ICCBased, Indexed and I, Lab, NChannel, Separation) and the predefined
// functions (Default, Identity) and the shading kinds (ShadingItem1 to 3)
// in the document's object-class registry.
// The registry calls it when it is first made, so a repository creates every
// family by name (a back edge from the document library, see CMakeLists.txt).
void RegisterContentModelClasses(TdxPDFObjectFactory& factory);

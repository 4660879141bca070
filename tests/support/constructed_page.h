#pragma once

// A one-page document (200 x 200 points) whose page draws one empty form
// over the whole page: tests build the form's content with the content
// constructor and save the document to look at it with other tools.
// Header-only: it uses the document library, which the support library
// does not link.

#include <memory>
#include <string>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/command_constructor.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"

class TConstructedPage {
 public:
  static constexpr int Side = 200;

  TConstructedPage() {
    TPdfFileBuilder builder("1.7");
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.AddObject(3,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                      "/Resources << /XObject << /Fm0 5 0 R >> >> >>");
    builder.AddStream(4, "", "/Fm0 Do");
    builder.AddStream(5, "/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "");
    builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
    TMemoryStream stream(builder.Bytes());
    FDocument.LoadFromStream(stream);
    TdxPDFPage* page = FDocument.Catalog()->Pages()->GetPage(0);
    FResources =
        TdxPDFRepositoryObjects::CreateResources(FDocument.Repository(), page->Dictionary());
    FForm = FResources->GetXObject("Fm0")->AsXForm();
    FConstructor = std::make_unique<TdxPDFXFormCommandConstructor>(FForm);
  }

  TdxPDFDocument& Document() { return FDocument; }
  TdxPDFXFormCommandConstructor& Constructor() { return *FConstructor; }

  // The form's content replaced by what was constructed; the page's number
  // of the form then writes the model form.
  void Save(const std::string& path) {
    FForm->ReplaceCommands(FConstructor->Commands());
    FDocument.Repository()->ReplaceObject(FForm->Number(), FForm);
    FDocument.SaveToFile(path);
  }

 private:
  TdxPDFDocument FDocument;
  RefPtr<TdxPDFResources> FResources;
  TdxPDFXForm* FForm = nullptr;
  std::unique_ptr<TdxPDFXFormCommandConstructor> FConstructor;
};

// A WordprocessingML package. document.xml and comments.xml are deflated as
// they come; the other parts are small and made at the end.
#include "formats/docx_document.h"
#include "formats/package_sink.h"
#include "formats/sinks.h"
#include "formats/zip_writer.h"

namespace pfsconv {
namespace {

// Collects a document as the parts of a DOCX package and zips them at the end. While the document
// is played, its XML reaches body_ and comments_ through the two callbacks given to the base;
// finish then asks document_ for the remaining parts and hands the whole list to WriteZip, whose
// result it returns.
class DocxSink : public PackageSink<DocxDocument> {
 public:
  // The base is constructed before body_ and comments_, so the callbacks may run only once this
  // constructor is done.
  explicit DocxSink(const SinkSettings& settings)
      : PackageSink(
            settings, [this](std::string_view xml) { body_.Append(xml); },
            [this](std::string_view xml) { comments_.Append(xml); }) {}
  bool finish(std::ostream& out, std::string& error) override {
    ZipMember types("[Content_Types].xml", document_.contentTypes());
    ZipMember packageRels("_rels/.rels", DocxDocument::packageRelationships());
    ZipMember documentRels("word/_rels/document.xml.rels", document_.documentRelationships());
    ZipMember styles("word/styles.xml", document_.styles());
    ZipMember settings("word/settings.xml", document_.settings());
    ZipMember fonts("word/fontTable.xml", document_.fontTable());
    ZipMember header("word/header1.xml", document_.header());
    ZipMember footer("word/footer1.xml", document_.footer());
    ZipMember core("docProps/core.xml", document_.coreProperties());
    ZipMember app("docProps/app.xml", document_.appProperties());
    std::vector<ZipMember*> members = {&types,  &packageRels, &body_, &documentRels,
                                       &styles, &settings,    &fonts};
    // A part without content is left out of the package. The list holds pointers, so the members
    // must outlive the WriteZip call.
    if (!document_.header().empty()) members.push_back(&header);
    if (!document_.footer().empty()) members.push_back(&footer);
    if (document_.anyComments()) members.push_back(&comments_);
    members.push_back(&core);
    members.push_back(&app);
    return WriteZip(members, out, error);
  }

 private:
  ZipMember body_{"word/document.xml", scratch_};
  ZipMember comments_{"word/comments.xml", scratch_};
};

}  // namespace

std::unique_ptr<Sink> MakeDocxSink(const SinkSettings& settings) {
  return std::make_unique<DocxSink>(settings);
}

}  // namespace pfsconv

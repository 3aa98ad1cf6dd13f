#include "localdb/uLocalDBEditor.h"

#include <gtest/gtest.h>

#include "LocalDBTestSupport.h"
#include "platform/Timer.h"
#include "localdb/uLocalDBLoader.h"

using namespace localdbtest;
using sources::TLocalDBEditor;
using testsupport::readText;
using testsupport::writeText;

namespace {

// One series of three images loaded into the scratch database, its files in
// `sub` of the request; the series root as the loader and the editor name
// it (the database's own when empty).
struct Loaded {
    platform::ManualClock timers;
    Database db;
    CatalogueScope catalogue;
    sources::TeqIniDataSet table;
    TLocalDBEditor editor;
    std::string id, folder;
    std::map<std::string, std::vector<uint8_t>> stored;

    explicit Loaded(const std::string& sub = "", std::string root = "") {
        if (root.empty()) root = db.root;
        sources::TLocalDBLoader loader;
        EXPECT_TRUE(loader.Initialization(db.requests, db.table, root));
        loader.GetRecordLoading().Clock = [] { return At(1); };
        WriteSeries(db.requests + "REQ/" + sub, "P1", "1.2.3", "1.2.3.4", 3);
        writeText(db.requests + "REQ.0", "");
        loader.Scan();
        EXPECT_TRUE(table.Open(db.table));
        id = table.FieldByName("ID");
        folder = db.root + id + "/";
        stored = Snapshot(folder);
        editor.SeriesRoot = root;
        editor.Clock = [] { return At(500); };
        editor.SetDataSet(&table);
    }
    std::string Field(const std::string& field) {
        sources::TeqIniDataSet t;
        t.Open(db.table);
        t.AddFilter("ID", "=", id);
        t.ApplyFilters();
        return t.GetRecordCount() ? t.FieldByName(field) : "<no record>";
    }
};

TeqEditContainer Edit() {
    TeqEditContainer edit;
    edit.PatientName = "Roe^Jane";
    edit.PatientID = "P9";
    edit.PatientBirthDate = "19811224";
    edit.PatientSex = "F";
    edit.AccessionNumber = "ACC7";
    edit.ReferringPhysician = "Who^Doctor";
    edit.StudyDescription = "Edited";
    return edit;
}

TEST(TLocalDBEditor, EditRewritesEveryFileAndTheRecord) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Loaded l;
    ASSERT_EQ(l.stored.size(), 5u);
    EXPECT_EQ(l.editor.EditSeries({l.id}, Edit()), "");

    const auto now = Snapshot(l.folder);
    std::vector<std::string> images;
    for (const auto& [name, bytes] : now)
        if (name != "DICOMDIR" && name != "StatInfo.dat") images.push_back(name);
    EXPECT_EQ(images, (std::vector<std::string>{"20261217233005500", "20261217233005501", "20261217233005502"}));
    EXPECT_EQ(readText(l.folder + "DICOMDIR"), "catalogue of 3") << "the file set was rebuilt";

    // pydicom reads the seven values in every file and the pixels as they were.
    const std::string script = (l.db.dir / "check.py").string();
    writeText(script, R"PY(
import sys, pydicom, numpy as np
for name in sys.argv[2:]:
    ds = pydicom.dcmread(sys.argv[1] + name)
    print(ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex, ds.AccessionNumber,
          ds.ReferringPhysicianName, ds.StudyDescription, int(ds.InstanceNumber),
          np.array_equal(ds.pixel_array.ravel(), np.arange(16) + int(ds.InstanceNumber) * 100))
)PY");
    std::string args;
    for (const auto& name : images) args += " " + name;
    const auto result = testsupport::run(testsupport::shellQuote(testsupport::python3()) + " " + script + " " +
                                         l.folder + args);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "Roe^Jane P9 19811224 F ACC7 Who^Doctor Edited 1 True\n"
                             "Roe^Jane P9 19811224 F ACC7 Who^Doctor Edited 2 True\n"
                             "Roe^Jane P9 19811224 F ACC7 Who^Doctor Edited 3 True\n");

    EXPECT_EQ(l.Field("PATIENT_NAME"), "Roe^Jane");
    EXPECT_EQ(l.Field("PATIENT_ID"), "P9");
    EXPECT_EQ(l.Field("PATIENT_BIRTHDAY"), "24/12/1981");
    EXPECT_EQ(l.Field("STUDY_ACCESSNUMBER"), "ACC7");
    EXPECT_EQ(l.Field("STUDY_DESCRIPTION"), "Edited");
    EXPECT_EQ(l.Field("FILE_NAME"), l.folder + "20261217233005501") << "the record follows the middle file";
    EXPECT_EQ(l.Field("STUDY_UID"), "1.2.3");

    // An empty field empties the element and keeps the record's value.
    TeqEditContainer blank = Edit();
    blank.PatientName.clear();
    EXPECT_EQ(l.editor.EditSeries({l.id}, blank), "");
    EXPECT_EQ(l.Field("PATIENT_NAME"), "Roe^Jane");
    EXPECT_EQ(testsupport::run(testsupport::shellQuote(testsupport::python3()) + " -c \"import pydicom,sys; "
                               "print(repr(str(pydicom.dcmread(sys.argv[1]).PatientName)))\" " + l.Field("FILE_NAME"))
                  .output,
              "''\n");
}

// The elements of the files of a folder, by Instance Number, as pydicom
// lists them, (0008,1030) left out.
std::string ElementsBut1030(const std::string& folder) {
    const std::string script = R"PY(
import os, sys, pydicom
rows = []
for root, dirs, files in os.walk(sys.argv[1]):
    for name in files:
        if name in ("DICOMDIR", "StatInfo.dat"):
            continue
        ds = pydicom.dcmread(os.path.join(root, name))
        rows.append((int(ds.InstanceNumber), [(str(e.tag), e.VR, str(e.value)) for e in ds if e.tag != 0x00081030]))
for number, elements in sorted(rows):
    print(number, elements)
)PY";
    testsupport::TempDir scripts;
    writeText(scripts / "list.py", script);
    const auto result = testsupport::run(testsupport::shellQuote(testsupport::python3()) + " " +
                                         testsupport::shellQuote((scripts / "list.py").string()) + " " +
                                         testsupport::shellQuote(folder) + " 2>&1");
    return result.output;
}

TEST(TLocalDBEditor, OnlyTheChangedValuesAreWritten) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Loaded l;
    const std::string before = ElementsBut1030(l.folder);
    const std::string record = readText(l.db.table);
    // The form marks what the user changed; an empty changed value empties the element.
    TeqEditContainer edit = Edit();
    edit.Changed = 0;
    edit.SetChanged(TeqEditContainer::StudyDescriptionField, true);
    EXPECT_EQ(l.editor.EditSeries({l.id}, edit), "");

    EXPECT_EQ(ElementsBut1030(l.folder), before) << "no other element written, none added";
    EXPECT_EQ(l.Field("STUDY_DESCRIPTION"), "Edited");
    for (const char* field : {"PATIENT_NAME", "PATIENT_ID", "PATIENT_BIRTHDAY", "PATIENT_SEX", "STUDY_ACCESSNUMBER",
                              "STUDY_REFERRINGPHYSICIAN"})
        EXPECT_NE(record.find(std::string(field) + "=" + l.Field(field)), std::string::npos) << field;
    EXPECT_EQ(testsupport::run(testsupport::shellQuote(testsupport::python3()) + " -c \"import pydicom,sys; "
                               "print(pydicom.dcmread(sys.argv[1]).StudyDescription)\" " + l.Field("FILE_NAME"))
                  .output,
              "Edited\n");

    // Nothing marked: nothing is written, and the caller hears of it.
    edit.Changed = 0;
    const auto files = Snapshot(l.folder);
    EXPECT_NE(l.editor.EditSeries({l.id}, edit), "");
    EXPECT_EQ(Snapshot(l.folder), files);
}

TEST(TLocalDBEditor, AnEditOrDeleteThatFindsNoSeriesSaysSo) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Loaded l;
    const std::string record = readText(l.db.table);
    const std::string edited = l.editor.EditSeries({"999"}, Edit());
    EXPECT_NE(edited.find("999"), std::string::npos) << edited;
    const std::string deleted = l.editor.DeleteSeries({"999"});
    EXPECT_NE(deleted.find("999"), std::string::npos) << deleted;
    EXPECT_EQ(readText(l.db.table), record);
    EXPECT_EQ(Snapshot(l.folder), l.stored);
}

// A series whose files came in a sub-folder of the request: the record's
// series folder is the folder named by its ID, so that it can be edited,
// found again and deleted.
TEST(TLocalDBEditor, ASeriesInASubFolderCanBeEditedAndDeleted) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Loaded l("a/b");
    ASSERT_EQ(l.Field("FILE_NAME"), l.folder + "a/b/IMG2");
    EXPECT_EQ(l.editor.GetSeriesFolder(l.id), l.db.root + l.id);
    EXPECT_EQ(l.editor.EditSeries({l.id}, Edit()), "");
    EXPECT_EQ(l.Field("PATIENT_ID"), "P9");
    EXPECT_EQ(l.Field("FILE_NAME"), l.folder + "a/b/20261217233005501");
    EXPECT_TRUE(fs::exists(l.Field("FILE_NAME")));
    EXPECT_EQ(l.editor.DeleteSeries({l.id}), "");
    EXPECT_FALSE(fs::exists(l.folder));
    EXPECT_EQ(l.Field("ID"), "<no record>");
}

// The series root named through a link or relative to the current folder:
// the record's "FILE_NAME" still follows its file's rewrite.
TEST(TLocalDBEditor, FileNameFollowsTheRewriteWhateverTheRootLooksLike) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    for (const std::string root : {"link", "relative"}) {
        testsupport::TempDir scratch;
        const std::string link = (scratch / "root").string();
        Loaded l("", root == "link" ? "" : "series/");
        if (root == "link") {
            fs::create_directory_symlink(l.db.root, link);
            l.editor.SeriesRoot = link + "/";
            // The record as the loader writes it through the link.
            sources::TeqIniDataSet t;
            ASSERT_TRUE(t.Open(l.db.table));
            std::vector<std::string> values;
            for (const auto& field : t.GetFieldNames())
                values.push_back(field == "FILE_NAME" ? link + "/" + l.id + "/IMG2" : t.FieldByName(field));
            ASSERT_TRUE(t.AppendRecord(values));
        }
        ASSERT_TRUE(fs::exists(l.Field("FILE_NAME"))) << root;
        EXPECT_EQ(l.editor.EditSeries({l.id}, Edit()), "") << root;
        const std::string name = l.Field("FILE_NAME");
        EXPECT_TRUE(fs::exists(name)) << root << ": " << name;
        EXPECT_EQ(name.substr(name.find_last_of('/') + 1), "20261217233005501") << root;
        EXPECT_EQ(name.substr(0, name.find_last_of('/')), root == "link" ? link + "/" + l.id : "series/" + l.id)
            << "the record keeps its own way to the folder";
    }
}

TEST(TLocalDBEditor, FailedSaveLeavesTheFolderAndRecord) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Loaded l;
    const std::string record = readText(l.db.table);
    std::string error;
    {
        testsupport::FileSizeLimit full(200);  // smaller than any image
        error = l.editor.EditSeries({l.id}, Edit());
    }
    EXPECT_EQ(error, "Cannot save file " + l.folder + "IMG1");
    EXPECT_EQ(Snapshot(l.folder), l.stored);
    EXPECT_EQ(readText(l.db.table), record);
}

TEST(TLocalDBEditor, UnreadableFileIsSetAsideAndReported) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Loaded l;
    writeText(l.folder + "junk", "not a DICOM file");
    fs::create_directories(l.db.errors);
    writeText(l.db.errors + "junk", "already there");
    const std::string error = l.editor.EditSeries({l.id}, Edit());
    EXPECT_NE(error.find("Cannot read " + l.folder + "junk, moved to " + l.db.errors + "junk_1"), std::string::npos)
        << error;
    EXPECT_EQ(readText(l.db.errors + "junk"), "already there");
    EXPECT_EQ(readText(l.db.errors + "junk_1"), "not a DICOM file");
    EXPECT_EQ(l.Field("PATIENT_ID"), "P9");
}

TEST(TLocalDBEditor, DeleteRemovesFolderAndRecordButTouchesNothingOutsideTheRoot) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    Loaded l;
    EXPECT_EQ(l.editor.DeleteSeries({l.id}), "");
    EXPECT_FALSE(fs::exists(l.folder));
    EXPECT_EQ(l.Field("ID"), "<no record>");

    // A record naming a folder outside the root: the record goes, the folder stays.
    Loaded other;
    other.editor.SeriesRoot = (other.db.dir / "elsewhere").string();
    fs::create_directories(other.editor.SeriesRoot);
    EXPECT_NE(other.editor.DeleteSeries({other.id}).find("outside the series root"), std::string::npos);
    EXPECT_EQ(Snapshot(other.folder), other.stored);
    EXPECT_EQ(other.Field("ID"), "<no record>");
}

}  // namespace

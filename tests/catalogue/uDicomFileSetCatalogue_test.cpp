// File sets: a folder catalogued into a DICOMDIR and "StatInfo.dat", refused
// files logged and set aside, and the saves that never lose the old files.
// The images are tiny files the tests write with the library's writer.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/uDICOMFileWriteRead.h"
#include "catalogue/uDicomFileSet.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "tests/support/TestSupport.h"

using namespace NUV_dicom;
namespace fs = std::filesystem;

namespace {

// A 2 x 2 image of 8 bits of one patient, study and series.
void WriteImage(const fs::path& path, const std::string& patient, const std::string& series,
                const std::string& instance) {
    // Four bytes are exactly one 2 x 2 frame at 8 bits a pixel. Being static, they outlive the
    // call, so the pointer given to TDDEBytes stays valid however long the element keeps it.
    static const uint8_t pixels[4] = {1, 2, 3, 4};
    TurDicomFileObject file;
    file.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    // The study's UID is derived from the patient: "A" gives "1.A". All images of one patient
    // therefore fall into one study and differ only by series and instance.
    const std::vector<std::pair<TDicomTag, TDDEValue>> elements = {
        {tags::SOPClassUID, "1.2.840.10008.5.1.4.1.1.7"},
        {tags::SOPInstanceUID, instance},
        {tags::Modality, "OT"},
        {tags::PatientName, patient},
        {tags::PatientID, patient},
        {tags::StudyInstanceUID, "1." + patient},
        {tags::SeriesInstanceUID, series},
        {tags::SamplesPerPixel, 1},
        {tags::PhotometricInterpretation, "MONOCHROME2"},
        {tags::Rows, 2},
        {tags::Columns, 2},
        {tags::BitsAllocated, 8},
        {tags::BitsStored, 8},
        {tags::HighBit, 7},
        {tags::PixelRepresentation, 0},
        {tags::PixelData, TDDEBytes{4, pixels}},
    };
    for (const auto& [tag, value] : elements) file.DataSet.Insert(NewDirectoryElement(tag, {value}));
    fs::create_directories(path.parent_path());
    // A fatal assertion leaves only this helper, so a test whose image could not be written still
    // runs on and fails again further down.
    ASSERT_TRUE(file.Save(path.string(), true)) << path;
}

// What the callbacks of a build saw, and whether the current folder held.
struct Calls {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> progress;  // zero, position, count
    std::vector<std::pair<int32_t, int32_t>> added;               // count, added
    // Taken when the object is made, so a Calls must exist before the build it watches, or a
    // change of folder could pass for the expected one.
    fs::path expectedCurrent = fs::current_path();
    bool currentKept = true;

    // The set keeps a bare pointer to this object: it must neither move nor die while a build or
    // save of the set can still call back.
    void Attach(TurDicomFileSet& set) {
        set.FProgress = {&Calls::OnProgress, this};
        set.FFileAdded = {&Calls::OnAdded, this};
    }
    static int32_t OnProgress(void* self, int32_t zero, int32_t position, int32_t count) {
        auto& calls = *static_cast<Calls*>(self);
        calls.progress.emplace_back(zero, position, count);
        // Once false it stays false, so a single callback in a wrong folder is remembered to the
        // end of the run.
        calls.currentKept = calls.currentKept && fs::current_path() == calls.expectedCurrent;
        return 0;
    }
    static int32_t OnAdded(void* self, int32_t count, int32_t added) {
        auto& calls = *static_cast<Calls*>(self);
        calls.added.emplace_back(count, added);
        calls.currentKept = calls.currentKept && fs::current_path() == calls.expectedCurrent;
        return 0;
    }
};

std::vector<std::unique_ptr<TeqDICOMFileInfo>> ReadStatInfo(const fs::path& path) {
    const std::vector<uint8_t> bytes = testsupport::readBytes(path);
    return TeqDICOMFileWriteRead().ReadAll(bytes.data(), bytes.size());
}

// Splits at LF and keeps the CR, so that tests can check the line ends: "a\r\nb\r\n" gives "a\r"
// and "b\r". A last LF adds no empty line, and an empty text gives no lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        // Without a further LF, end is npos and the count is huge; substr cuts it to the rest of
        // the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

}  // namespace

TEST(DicomFileSetCatalogue, CallbacksOfABuildWithOneRefusalAndNoErrorRoot) {
    testsupport::TempDir dir;
    WriteImage(dir / "A", "P", "1.1", "1.1.1");
    testsupport::writeText(dir / "B", "not a DICOM file");
    WriteImage(dir / "C", "P", "1.1", "1.1.2");
    TurDicomFileSet set("");
    Calls calls;
    calls.Attach(set);
    // One refusal makes the whole build report false, yet the two good images are catalogued and
    // the set can be used and saved.
    EXPECT_FALSE(set.CreateFromFolder(dir.path().string()));
    EXPECT_TRUE(set.IsInitialized());
    ASSERT_EQ(set.FRefusals.size(), 1u);
    EXPECT_EQ(set.FErrorText, set.FRefusals[0]);
    EXPECT_NE(set.FErrorText.find("/B"), std::string::npos) << set.FErrorText;
    // Progress moves on for each file found, the refused one included. The added calls come only
    // for catalogued files, with the files found and the running total: {3, 1} for A, {3, 2} for
    // C.
    EXPECT_EQ(calls.progress, (decltype(calls.progress){{0, 1, 3}, {0, 2, 3}, {0, 3, 3}}));
    EXPECT_EQ(calls.added, (decltype(calls.added){{3, 1}, {3, 2}}));
    EXPECT_TRUE(calls.currentKept);
    // Without an error root the refused file stays and nothing is logged.
    EXPECT_EQ(testsupport::folderEntries(dir.path()), (std::vector<std::string>{"A", "B", "C"}));

    // Cleared so that the next check sees the calls of the save alone.
    calls.progress.clear();
    EXPECT_TRUE(set.SaveDicomDir());
    EXPECT_EQ(calls.progress, (decltype(calls.progress){{0, 1, 1}}));
    // A second set reads the DICOMDIR back from disk, so the count of 2 comes from what was
    // written and not from the first set's memory.
    TurDicomFileSet reader("");
    ASSERT_TRUE(reader.OpenDicomDir((dir / "DICOMDIR").string())) << reader.FErrorText;
    TeqPatientList list(kListFileInfos);
    ASSERT_TRUE(reader.GetPatientList(list));
    EXPECT_EQ(list.Patients.at(0)->Studies.at(0)->Series.at(0)->GetCountFiles(), 2);
}

TEST(DicomFileSetCatalogue, FolderTextsAndAnEmptyFolder) {
    testsupport::TempDir dir;
    const std::string folder = (dir / "in").string();
    fs::create_directories(folder);
    // Outer blanks and a closing slash are dropped, and all three spellings give the same FFolder
    // and FFolderPath. An empty folder is no error: the build returns true but leaves the set
    // uninitialized.
    for (const std::string& text : {folder, folder + "/", "  " + folder + "  "}) {
        TurDicomFileSet set("");
        EXPECT_TRUE(set.CreateFromFolder(text)) << text;
        EXPECT_EQ(set.FFolder, folder);
        EXPECT_EQ(set.FFolderPath, folder + "/");
        EXPECT_FALSE(set.IsInitialized());
    }
    // Saves of a set that holds nothing leave the old files as they were.
    const std::vector<uint8_t> oldDicomDir(300, 0x11), oldStatInfo(696, 0x22);
    testsupport::writeBytes(dir / "in" / "DICOMDIR", oldDicomDir);
    testsupport::writeBytes(dir / "in" / "StatInfo.dat", oldStatInfo);
    TurDicomFileSet set("");
    fs::create_directories(dir / "empty");
    EXPECT_TRUE(set.CreateFromFolder((dir / "empty").string()));
    // The set was built from another, empty folder and is pointed by hand at the one with the old
    // files, so a save that wrote anything would hit them.
    set.FFolderPath = folder + "/";
    EXPECT_FALSE(set.SaveDicomDir());
    // The two saves word this error differently: single quotes round the name here, double quotes
    // for StatInfo.dat.
    EXPECT_EQ(set.FErrorText, "The structure 'Dicom File Set' is not initialized.");
    EXPECT_FALSE(set.SaveStatInfo());
    EXPECT_EQ(set.FErrorText, "The structure \"Dicom File Set\" is not initialized.");
    EXPECT_TRUE(testsupport::readBytes(dir / "in" / "DICOMDIR") == oldDicomDir);
    EXPECT_TRUE(testsupport::readBytes(dir / "in" / "StatInfo.dat") == oldStatInfo);
}

TEST(DicomFileSetCatalogue, RefusedFilesAreLoggedAndSetAsideInOneErrorFolder) {
    testsupport::TempDir dir;
    const fs::path in = dir / "in";
    WriteImage(in / "A", "P", "1.1", "1.1.1");
    WriteImage(in / "SUB" / "DUP", "P", "1.1", "1.1.1");  // the same instance again: a note, kept
    fs::create_directories(in / "SUB" / "DEEP");
    testsupport::writeText(in / "SUB" / "X", "first refused file");
    testsupport::writeText(in / "SUB" / "DEEP" / "Y", "second refused file");
    testsupport::writeText(in / "okmera.dat", "the set's own file");
    testsupport::writeText(in / "StatInfo.dat", "the set's own file");
    const fs::path root = dir / "errors";
    // The error folder repeats the full path of the source below the root: /tmp/x/in becomes
    // root/tmp/x/in. relative_path() is needed because joining an absolute path with / would
    // discard the root.
    const fs::path errorFolder = root / fs::absolute(in).relative_path();
    fs::create_directories(errorFolder);
    // Takes the name Y beforehand, so the build must find another one, Y.1, for its own refused Y.
    testsupport::writeText(errorFolder / "Y", "set aside by an earlier build");

    TurDicomFileSet set(root.string());
    Calls calls;
    calls.Attach(set);
    EXPECT_FALSE(set.CreateFromFolder(in.string()));
    EXPECT_TRUE(calls.currentKept);
    EXPECT_EQ(set.FRefusals.size(), 4u);  // okmera.dat, StatInfo.dat, X, Y
    // The refused files went into the one error folder, under free names;
    // the set's own files and the duplicate stay.
    EXPECT_EQ(testsupport::folderEntries(errorFolder),
              (std::vector<std::string>{"DicomkDirErrors.log", "X", "Y", "Y.1"}));
    EXPECT_EQ(testsupport::readText(errorFolder / "Y"), "set aside by an earlier build");
    EXPECT_EQ(testsupport::readText(errorFolder / "Y.1"), "second refused file");
    // okmera.dat and StatInfo.dat count as refusals but are not moved, unlike X and Y.
    EXPECT_EQ(testsupport::folderEntries(in), (std::vector<std::string>{"A", "SUB", "StatInfo.dat", "okmera.dat"}));
    EXPECT_EQ(testsupport::folderEntries(in / "SUB"), (std::vector<std::string>{"DEEP", "DUP"}));

    // One line a refusal and one for the duplicate's note, each ending CR LF.
    const std::vector<std::string> lines = LinesOf(testsupport::readText(errorFolder / "DicomkDirErrors.log"));
    // Four refusals and the note on the duplicate make five lines; the note is not in FRefusals.
    ASSERT_EQ(lines.size(), 5u);
    const std::regex line(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3} Error : .*\r$)");
    for (const std::string& text : lines) EXPECT_TRUE(std::regex_match(text, line)) << text;
    // In name order SUB/DEEP/Y comes before SUB/DUP, which puts the note on the second line.
    EXPECT_NE(lines[1].find("SUB/DUP"), std::string::npos) << lines[1];  // the note, in the order of the files
    // The stamp with its blank takes 24 characters and "Error : " another 8, so the message starts
    // at 32. FErrorText holds the text of the last refusal.
    EXPECT_EQ(lines[4].substr(32), set.FErrorText + "\r");
}

TEST(DicomFileSetCatalogue, StatInfoKeepsEveryImagesPlaceInTheListOrder) {
    testsupport::TempDir dir;
    // Patient B's files come first by name, patient A's first in the list.
    WriteImage(dir / "S2" / "I1", "B", "2.1", "2.1.1");
    WriteImage(dir / "S1" / "I2", "A", "1.1", "1.1.2");
    WriteImage(dir / "S1" / "I1", "A", "1.1", "1.1.1");
    WriteImage(dir / "S3" / "I1", "A", "1.2", "1.2.1");
    TurDicomFileSet set("");
    ASSERT_TRUE(set.CreateFromFolder(dir.path().string())) << set.FErrorText;
    ASSERT_TRUE(set.SaveDicomDir()) << set.FErrorText;
    ASSERT_TRUE(set.SaveStatInfo()) << set.FErrorText;

    TeqPatientList list(kListFileInfos);
    ASSERT_TRUE(set.GetPatientList(list));
    const auto records = ReadStatInfo(dir / "StatInfo.dat");
    ASSERT_EQ(records.size(), 4u);
    std::vector<std::string> names;
    for (const auto& patient : list.Patients)
        for (const auto& study : patient->Studies)
            for (const auto& series : study->Series)
                for (int32_t i = 0; i < series->GetCountFiles(); ++i) {
                    // The series' records: its count of records from its first index.
                    const TeqDICOMFileInfo& record = *records.at(series->FirstRecordIndex + i);
                    // Cuts the set's root off the folder, leaving "S1/"; the next statement drops
                    // the slash and joins with a backslash to get "S1\I1". This is enough only for
                    // folders one level deep, as here.
                    const std::string folder = series->Folder.substr(series->FileSetRoot.size());
                    EXPECT_EQ(record.FileName, folder.substr(0, folder.size() - 1) + "\\" +
                                                   series->FileInfos.at(i)->FileName);
                    EXPECT_EQ(record.FrameCount, 1);
                    names.push_back(record.FileName);
                }
    // S3 stands before S2 because both series of patient A precede patient B, and I1 before I2
    // although it was written later.
    EXPECT_EQ(names, (std::vector<std::string>{"S1\\I1", "S1\\I2", "S3\\I1", "S2\\I1"}));

    // A file gone since the build keeps its place with a record of presets.
    fs::remove(dir / "S1" / "I2");
    Calls calls;
    calls.Attach(set);
    // The save reports false but still writes the file, with all four records. Leaving out the
    // lost image would shift the later ones, and FirstRecordIndex would point at wrong records.
    EXPECT_FALSE(set.SaveStatInfo());
    EXPECT_EQ(set.FErrorText, "Error of saving StatInfo.dat.");
    EXPECT_EQ(calls.progress, (decltype(calls.progress){{0, 1, 4}, {0, 2, 4}, {0, 3, 4}, {0, 4, 4}}));
    const auto again = ReadStatInfo(dir / "StatInfo.dat");
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[1]->FileName, "S1\\I2");
    // The name is still filled in; -1 in the other fields marks values that were not read from an
    // image.
    EXPECT_EQ(again[1]->FrameCount, -1);
    EXPECT_EQ(again[1]->Rows, -1);
    // The record after the gap is still at index 2 and was read normally.
    EXPECT_EQ(again[2]->FileName, "S3\\I1");
    EXPECT_EQ(again[2]->FrameCount, 1);
}

TEST(DicomFileSetCatalogue, SavesOntoAFullDiscLeaveBothOldFiles) {
    testsupport::TempDir dir;
    // Twenty images make both saved files larger than the 2000 bytes allowed below, so each save
    // fails partway.
    for (int i = 0; i < 20; ++i) WriteImage(dir / ("I" + std::to_string(i)), "P", "1.1", "1.1." + std::to_string(i));
    TurDicomFileSet set("");
    ASSERT_TRUE(set.CreateFromFolder(dir.path().string()));
    const std::vector<uint8_t> oldDicomDir(100, 0x33), oldStatInfo(100, 0x44);
    // Written after the build, so that these two are not among the files it finds.
    testsupport::writeBytes(dir / "DICOMDIR", oldDicomDir);
    testsupport::writeBytes(dir / "StatInfo.dat", oldStatInfo);
    {
        // Applies to this block only; the images and old files are written before it.
        testsupport::FileSizeLimit full(2000);
        EXPECT_FALSE(set.SaveDicomDir());
        EXPECT_EQ(set.FErrorText, "Can't save the file \"" + (dir / "DICOMDIR").string() + "\".");
        EXPECT_FALSE(set.SaveStatInfo());
        EXPECT_EQ(set.FErrorText, "Error of saving StatInfo.dat.");
    }
    EXPECT_TRUE(testsupport::readBytes(dir / "DICOMDIR") == oldDicomDir);
    EXPECT_TRUE(testsupport::readBytes(dir / "StatInfo.dat") == oldStatInfo);
    // Twenty images, DICOMDIR and StatInfo.dat make 22.
    EXPECT_EQ(testsupport::folderEntries(dir.path()).size(), 22u);  // no temporary file left
}

TEST(DicomFileSetCatalogue, LinksInPlaceOfTheSetsFilesAreReplacedNotWrittenThrough) {
    testsupport::TempDir dir;
    const fs::path in = dir / "in", outside = dir / "outside";
    WriteImage(in / "A", "P", "1.1", "1.1.1");
    fs::create_directories(outside);
    testsupport::writeText(outside / "one", "another folder's file");
    testsupport::writeText(outside / "two", "another folder's file");
    // Opening such a path for writing would follow the link and overwrite the file outside, so a
    // save has to put a new file in place of the link itself.
    fs::create_symlink(outside / "one", in / "DICOMDIR");
    fs::create_symlink(outside / "two", in / "StatInfo.dat");
    TurDicomFileSet set("");
    // The result is not checked, since the folder holds the two links besides the image.
    set.CreateFromFolder(in.string());
    ASSERT_TRUE(set.SaveDicomDir()) << set.FErrorText;
    ASSERT_TRUE(set.SaveStatInfo()) << set.FErrorText;
    EXPECT_EQ(testsupport::readText(outside / "one"), "another folder's file");
    EXPECT_EQ(testsupport::readText(outside / "two"), "another folder's file");
    EXPECT_FALSE(fs::is_symlink(in / "DICOMDIR"));
    EXPECT_FALSE(fs::is_symlink(in / "StatInfo.dat"));
    EXPECT_EQ(ReadStatInfo(in / "StatInfo.dat").size(), 1u);
    TurDicomFileSet reader("");
    EXPECT_TRUE(reader.OpenDicomDir((in / "DICOMDIR").string())) << reader.FErrorText;
}

TEST(DicomFileSetCatalogue, ANameThatWouldMeanAnotherFileIsRefusedAndLogged) {
    testsupport::TempDir dir;
    const fs::path in = dir / "in", root = dir / "errors";
    WriteImage(in / "A" / "B", "FIRST", "1.1", "1.1.1");
    // On this file system a backslash is an ordinary character in a name, but in a Referenced File
    // ID it separates the parts. This file would get the ID "A\B", the same as B in folder A
    // above.
    WriteImage(in / "A\\B", "SECOND", "2.1", "2.1.1");
    TurDicomFileSet set(root.string());
    EXPECT_FALSE(set.CreateFromFolder(in.string()));
    ASSERT_EQ(set.FRefusals.size(), 1u);
    const fs::path errorFolder = root / fs::absolute(in).relative_path();
    const std::vector<std::string> lines = LinesOf(testsupport::readText(errorFolder / "DicomkDirErrors.log"));
    ASSERT_EQ(lines.size(), 1u);
    // Only the stamp is skipped here: 23 characters and a blank.
    EXPECT_EQ(lines[0].substr(24), "Error : The file \"A\\B\" is not catalogued: a part of the name holds a backslash.\r");
    ASSERT_TRUE(set.SaveDicomDir());
    TurDicomFileSet reader("");
    ASSERT_TRUE(reader.OpenDicomDir((in / "DICOMDIR").string()));
    TeqPatientList list(kListFileInfos);
    ASSERT_TRUE(reader.GetPatientList(list));
    ASSERT_EQ(list.Patients.size(), 1u);
    // The one patient left is that of A/B, so the refused file neither replaced it nor joined it.
    EXPECT_EQ(list.Patients[0]->GetField(TeqPatientContainer::PatientID), "FIRST");
}

TEST(DicomFileSetCatalogue, AReferencedFileIDLongerThanARecordHoldsIsNeverCut) {
    testsupport::TempDir dir;
    // A DICOMDIR from elsewhere names a file of 300 bytes; a file planted at
    // the first 255 of them must not be taken for it.
    const std::string folder(200, 'D'), id = folder + "\\" + std::string(99, 'F');
    // 200 + 1 + 99 makes the 300 bytes of the ID; the planted name has 200 + 1 + 54 = 255, exactly
    // what a cut ID would leave.
    WriteImage(dir / folder / std::string(99, 'F'), "FIRST", "1.1", "1.1.1");
    WriteImage(dir / folder / std::string(54, 'F'), "PLANTED", "2.1", "2.1.1");
    {
        TurDicomDirObject dicomdir;
        ASSERT_EQ(dicomdir.AddFile(dir.path().string(), folder + "/" + std::string(54, 'F')), "");
        // AddFile made one patient, study, series and image from the planted file; only the
        // image's ID is then changed to the long one.
        dicomdir.FPatients->GetAt(0)->FStudy.GetAt(0)->FSeries.GetAt(0)->FImage.GetAt(0)->SetReferencedFileID(id);
        ASSERT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
    }
    TurDicomFileSet set("");
    ASSERT_TRUE(set.OpenDicomDir((dir / "DICOMDIR").string()));
    EXPECT_FALSE(set.SaveStatInfo());
    const auto records = ReadStatInfo(dir / "StatInfo.dat");
    ASSERT_EQ(records.size(), 1u);
    // The name is left empty instead of shortened, and the FrameCount of -1 shows that the planted
    // file was not read in its place. The record itself stays, so the count still matches the
    // images.
    EXPECT_EQ(records[0]->FileName, "");
    EXPECT_EQ(records[0]->FrameCount, -1);
    TeqPatientList list(kListFileInfos);
    ASSERT_TRUE(set.GetPatientList(list));
    // The list names the file below its series' folder, whole.
    EXPECT_EQ(list.Patients.at(0)->Studies.at(0)->Series.at(0)->FileInfos.at(0)->FileName, std::string(99, 'F'));
}

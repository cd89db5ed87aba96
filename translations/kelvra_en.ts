<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BatchImporter</name>
    <message>
        <location filename="../src/Batch/BatchImporter.cpp" line="+84"/>
        <source>This file type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BatchPlanningError</name>
    <message>
        <location filename="../src/Export/BatchPlanningError.cpp" line="+11"/>
        <source>Choose an export folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enter a valid source subfolder name.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ByteCountFormat</name>
    <message>
        <location filename="../src/Platform/ByteCountFormat.cpp" line="+16"/>
        <source>%1 byte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 TB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 PB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 EB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileOperationError</name>
    <message>
        <location filename="../src/Persistence/FileOperationError.cpp" line="+46"/>
        <source>The file “%1” couldn’t be opened (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file “%1” couldn’t be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file “%1” couldn’t be saved in the folder “%2” (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file “%1” couldn’t be saved in the folder “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The folder “%1” couldn’t be created (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The folder “%1” couldn’t be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>“%1” couldn’t be copied to “%2” (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1” couldn’t be copied to “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>“%1” couldn’t be moved to “%2” (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1” couldn’t be moved to “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageEncodingError</name>
    <message>
        <location filename="../src/Platform/ImageEncodingError.cpp" line="+12"/>
        <source>The %1 image could not be encoded.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageLoader</name>
    <message>
        <location filename="../src/Imaging/ImageLoader.cpp" line="+188"/>
        <source>sRGB (assumed)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Embedded profile</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImagePipelineError</name>
    <message>
        <location filename="../src/Imaging/ImagePipelineError.cpp" line="+106"/>
        <source>Kelvra could not read this file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This file is too large to inspect safely (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is not supported. Choose a JPEG, PNG, TIFF, or HEIC image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This file is not a valid image or is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The image dimensions (%1 × %2) are too large to process safely.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The image could not be decoded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kelvra could not render the framed image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>These framing settings contain an invalid numeric value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The framed output dimensions (%1 × %2) are too large to render safely.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The output cannot replace the source image. Choose a different filename.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A file already exists at that location. Choose a new filename.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Kelvra decoded this image at %1 × %2 instead of its full %3 × %4. No output file was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The %1 image could not be encoded. No output file was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The %1 image was created, but the system could not write it to the selected location. No output file was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Confirm the file still exists and that you have permission to read it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Use a smaller exported copy of the image. The original file was not changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export the source as JPEG, PNG, TIFF, or HEIC, then add that copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Try opening the file in an image editor and exporting a fresh copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reduce the frame or logo size and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Reduce the frame width or restore a known-good preset.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose a different output folder or filename.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose Append a Number, Skip Existing, or explicitly confirm replacement.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export a fresh copy of the image from an image editor, then add that copy and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Check available disk space and folder permissions, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogoAssetError</name>
    <message>
        <location filename="../src/Persistence/LogoAssetError.cpp" line="+11"/>
        <source>The logo file is too large to import safely (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The logo file could not be decoded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose a PNG, TIFF, or PDF logo. SVG is not supported yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The logo has unsafe or unreasonable dimensions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The saved logo asset is missing. Import it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Resize or simplify the logo, then import the smaller copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open the asset in an image editor and export a fresh copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export a tightly cropped PNG, TIFF, or PDF copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Use Replace Logo to select the asset again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresetCodingError</name>
    <message>
        <location filename="../src/Persistence/PresetCodingError.cpp" line="+9"/>
        <source>The data couldn’t be read because it isn’t in the correct format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The data couldn’t be written because it isn’t in the correct format.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresetPersistenceError</name>
    <message>
        <location filename="../src/Persistence/PresetPersistenceError.cpp" line="+9"/>
        <source>These presets were saved by a newer Kelvra format (version %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enter a preset name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Update Kelvra before changing this preset library.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Use at least one visible character.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tessary::PresetLibrary</name>
    <message>
        <location filename="../src/Persistence/PresetLibrary.cpp" line="+407"/>
        <source>%1 Copy</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserFacingError</name>
    <message>
        <location filename="../src/Shared/UserFacingError.cpp" line="+18"/>
        <source>The operation couldn’t be completed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

// The chunk scanner, and the beat and waveform files read through it.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFiles.h"
#include "audio/analysis/DspEnginePreanalysis.h"
#include "audio/analysis/WaveformDataCollect.h"
#include "foundation/xml/XmlChunk.h"

// The same input takes two roads here: straight to the chunk scanner as text, then through a file
// to the two loaders, whose interface is a path.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // The view has a length but no terminating zero, so whatever reads it has to stop at its size.
    std::string_view const xml(reinterpret_cast<char const*>(data), size);
    using namespace XmlDecoderExtension;
    for (char const* name : {"preanalysis", "beats", "list", "a", ""}) {
        stringByXmlChunk(xml, name);
        integerByXmlChunk(xml, name);
        floatByXmlChunk(xml, name);
        boolByXmlChunk(xml, name);
        chunksByXmlChunk(xml, name);
    }
    CXText::XmlChunk range(xml);
    CXText::XmlChunk any, content, tag;
    // The three output chunks are reused, so each later pass starts from what the one before left
    // in them.
    for (int index = 0; index < 4; ++index) {
        any.index = index;
        range.get_name_index(&any, &content, &tag);
        content.toPureText();
    }

    fuzz::InputFile file(data, size);
    if (!file.ok())
        return 0;
    DspEnginePreanalysis grid;
    grid.Load(file.path());
    WaveformDataCollect waveform;
    // Ties the duration to the input's length: 5000 bytes give 904 times kFramesPerByte, a
    // multiple of 4096 bytes gives zero.
    waveform.SetDuration(static_cast<unsigned long long>(size % 4096) * WaveformDataCollect::kFramesPerByte);
    waveform.Load(file.path());
    return 0;
}

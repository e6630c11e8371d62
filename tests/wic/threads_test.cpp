// Eight threads decoding through WIC at once, each with its own factory and
// decoders, every sample from its file and from memory over and over, and
// all of them copying rectangles from one decoder they share: every result
// must equal the same decode done alone.
#include <gtest/gtest.h>
#include <process.h>

#include <string>
#include <vector>

#include "testhost/sample_pictures.h"
#include "tests/wic/wic_probe.h"
#include "wic/wic_ids.h"

namespace {

const int kThreads = 8;
const int kRounds = 25;

struct Sample {
  std::wstring path;
  Bytes bytes;
  WicPicture alone;
};

struct Shared {
  std::vector<Sample> samples;
  IWICBitmapFrameDecode* frame;  // one decoder's frame, used by every thread
  UINT width;
  UINT height;
  Bytes whole;  // its indices, copied alone
  HANDLE start;
  volatile LONG failures;
};

struct Worker {
  Shared* shared;
  int index;
};

bool Same(const WicPicture& a, const WicPicture& b) {
  return a.result == b.result && a.width == b.width && a.height == b.height && a.bgra == b.bgra &&
         a.container == b.container;
}

// A rectangle of the shared frame, different for each thread and round.
bool CopiesItsRectangle(const Shared& shared, int index, int round) {
  const INT w = static_cast<INT>(shared.width);
  const INT h = static_cast<INT>(shared.height);
  const INT x = (index * 7 + round * 3) % w;
  const INT y = (index * 5 + round) % h;
  const WICRect rect = {x, y, w - x, h - y};
  const UINT stride = static_cast<UINT>(rect.Width) + 3;
  Bytes got(static_cast<size_t>(stride) * rect.Height);
  if (shared.frame->CopyPixels(&rect, stride, static_cast<UINT>(got.size()), got.data()) != S_OK)
    return false;
  for (INT row = 0; row < rect.Height; ++row) {
    const uint8_t* expected = shared.whole.data() + static_cast<size_t>(y + row) * shared.width + x;
    if (!std::equal(expected, expected + rect.Width, got.data() + static_cast<size_t>(row) * stride))
      return false;
  }
  return true;
}

unsigned __stdcall Decode(void* argument) {
  const Worker* worker = static_cast<const Worker*>(argument);
  Shared& shared = *worker->shared;
  ComThread com;
  ComPtr<IWICImagingFactory> factory = NewFactory();
  WaitForSingleObject(shared.start, INFINITE);
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < shared.samples.size(); ++i) {
      const Sample& sample = shared.samples[(i + worker->index) % shared.samples.size()];
      const WicPicture got = (round + worker->index) % 2 == 0 ? DecodeFile(factory.Get(), sample.path)
                                                              : DecodeBytes(factory.Get(), sample.bytes);
      if (!Same(got, sample.alone)) InterlockedIncrement(&shared.failures);
    }
    if (!CopiesItsRectangle(shared, worker->index, round)) InterlockedIncrement(&shared.failures);
  }
  return 0;
}

TEST(WicThreads, EightThreadsDecodeAsOneDoesAlone) {
  ASSERT_TRUE(WriteSettings(7, 0x0000FF00));
  const std::wstring folder = MakeWideScratchFolder();
  ASSERT_FALSE(folder.empty());
  ComPtr<IWICImagingFactory> factory = NewFactory();
  ASSERT_TRUE(factory);
  Shared shared = {};
  for (const SamplePicture& picture : BuildSamplePictures()) {
    Sample sample;
    sample.path = folder + L"\\" + std::wstring(picture.fileName.begin(), picture.fileName.end());
    sample.bytes = picture.bytes;
    ASSERT_TRUE(WriteWideFile(sample.path, sample.bytes));
    sample.alone = DecodeFile(factory.Get(), sample.path);
    ASSERT_EQ(S_OK, sample.alone.result);
    shared.samples.push_back(sample);
  }

  // The shared frame: the masked picture, whose rectangles come from rows
  // the decoder makes on the first request, while the threads race for it.
  ComPtr<IWICBitmapDecoder> decoder;
  ASSERT_EQ(S_OK, CoCreateInstance(kDecoderClassId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder)));
  ASSERT_EQ(S_OK,
            decoder->Initialize(StreamOf(shared.samples[1].bytes).Get(), WICDecodeMetadataCacheOnDemand));
  ComPtr<IWICBitmapFrameDecode> frame;
  ASSERT_EQ(S_OK, decoder->GetFrame(0, &frame));
  ASSERT_EQ(S_OK, frame->GetSize(&shared.width, &shared.height));
  shared.whole.resize(static_cast<size_t>(shared.width) * shared.height);
  ASSERT_EQ(S_OK, frame->CopyPixels(nullptr, shared.width, static_cast<UINT>(shared.whole.size()),
                                    shared.whole.data()));
  shared.frame = frame.Get();

  shared.start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Worker workers[kThreads];
  HANDLE threads[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    workers[i] = {&shared, i};
    threads[i] = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Decode, &workers[i], 0, nullptr));
    ASSERT_NE(nullptr, threads[i]);
  }
  SetEvent(shared.start);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(kThreads, threads, TRUE, 120000));
  for (HANDLE thread : threads) CloseHandle(thread);
  CloseHandle(shared.start);
  EXPECT_EQ(0, shared.failures) << "decodes that differed from the same decode alone";
  DeleteSettings();
  RemoveWideFolder(folder);
}

}  // namespace

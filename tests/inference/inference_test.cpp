/*
 * Tests tensors, model loading, the background worker and the reading of models ahead of time,
 * using the real model from the resources folder. A run goes through three steps: execute takes
 * the input, WaitFor spins until the worker has finished, and peek_output gives the scores or
 * throws the error of a failed run. The preload tests start a read in the background and let
 * open_model_worker take its result. Reads are looked up by path, so each of these tests has a
 * file of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/inference/model_preload.h"
#include "platform/inference/worker.h"

namespace platform::inference {
namespace {

const std::string kModel = std::string(TRAMZO_RESOURCE_DIR) + "/Common/AIModel/model.onnx";

// Emptied each time, because copy_file throws by default when its target is already there.
std::filesystem::path TestFolder(const std::string& name) {
    const char* base = std::getenv("TRAMZO_TEST_TMP");
    auto dir = std::filesystem::path(base ? base : "/tmp") / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A failed ASSERT leaves only this helper, not the test that called it. Fatal assertions also need
// a function that returns void.
void WaitFor(const InferenceService& worker) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!worker.is_finished() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(worker.is_finished());
}

TEST(Tensor, ReleaseTwiceIsHarmless) {
    Tensor tensor({1, 32, 32, 1});
    EXPECT_EQ(tensor.length(), 1024u);
    // The last element: 31 * 32 + 31 = 1023 in the flat values, so the last index varies fastest.
    tensor.at({0, 31, 31, 0}) = 7;
    EXPECT_EQ(tensor.values()[1023], 7);
    tensor.release();
    tensor.release();
    EXPECT_TRUE(tensor.is_released());
    EXPECT_TRUE(tensor.values().empty());
    // Releasing drops the values but keeps the shape; element access then throws.
    EXPECT_EQ(tensor.shape(), (std::vector<int>{1, 32, 32, 1}));
    EXPECT_THROW(tensor.at({0, 0, 0, 0}), std::logic_error);
}

TEST(Tensor, ArgSortIsAscendingAndStable) {
    Tensor scores({1, 5}, {0.5f, -1.0f, 2.0f, 0.5f, 1.0f});
    // Gives indices, not values: -1.0 is at 1, the two 0.5 at 0 and 3 keep their order, then 1.0
    // at 4 and 2.0 at 2.
    EXPECT_EQ(scores.arg_sort_ascending(), (std::vector<int>{1, 0, 3, 4, 2}));
    // A 2 x 2 shape needs four values and gets three.
    EXPECT_THROW(Tensor({2, 2}, {1, 2, 3}), std::invalid_argument);
    EXPECT_THROW(scores.at({0, 5}), std::out_of_range);
}

TEST(Model, MissingOrBrokenFileFailsToLoad) {
    EXPECT_THROW(Model::load("/nonexistent/model.onnx"), ModelLoadError);
    const char* base = std::getenv("TRAMZO_TEST_TMP");
    auto dir = std::filesystem::path(base ? base : "/tmp") / "inference";
    std::filesystem::create_directories(dir);
    auto broken = (dir / "broken.onnx").string();
    std::ofstream(broken) << "this is not a network";
    EXPECT_THROW(Model::load(broken), ModelLoadError);
}

TEST(Worker, RunsOneAtATimeAndKeepsTheOutputUntilTheNextRun) {
    Worker worker(Model::load(kModel));
    auto blank = std::make_shared<Tensor>(std::vector<int>{1, 32, 32, 1});
    auto stroke = std::make_shared<Tensor>(std::vector<int>{1, 32, 32, 1});
    // Draws a horizontal line in row 16, from column 2 to column 29.
    for (int column = 2; column < 30; ++column) stroke->at({0, 16, column, 0}) = 255;

    // Whether a second Execute lands while this tiny network is still running depends on the
    // scheduler, so the refusal of overlapping runs is not asserted here.
    worker.execute(blank);
    WaitFor(worker);
    TensorPtr first = worker.peek_output();
    ASSERT_EQ(first->shape().size(), 2u);
    EXPECT_EQ(first->shape()[0], 1);
    EXPECT_GT(first->shape()[1], 1);
    EXPECT_EQ(worker.peek_output(), first);  // peeking does not copy
    // Copied out, since the worker keeps an output only until its next run.
    std::vector<float> blankScores(first->values().begin(), first->values().end());

    worker.execute(stroke);
    WaitFor(worker);
    TensorPtr second = worker.peek_output();
    // Different scores show that the input really reaches the network.
    EXPECT_NE(std::vector<float>(second->values().begin(), second->values().end()), blankScores);
    // The same input gives the same scores.
    worker.execute(blank);
    WaitFor(worker);
    EXPECT_EQ(std::vector<float>(worker.peek_output()->values().begin(), worker.peek_output()->values().end()), blankScores);
}

TEST(Worker, WrongInputIsReportedWhenTheOutputIsRead) {
    Worker worker(Model::load(kModel));
    // A wrong shape doesn't make execute throw. The run must still count as finished, or WaitFor
    // would time out.
    worker.execute(std::make_shared<Tensor>(std::vector<int>{1, 7}));
    WaitFor(worker);
    EXPECT_THROW(worker.peek_output(), InferenceError);
    worker.dispose();
    // A second dispose does nothing, but a run after it is refused.
    worker.dispose();
    EXPECT_THROW(worker.execute(std::make_shared<Tensor>(std::vector<int>{1, 32, 32, 1})), std::logic_error);
}

TEST(Worker, TheRealFactoryOpensAWorkingServiceOrRefusesAMissingModel) {
    EXPECT_THROW(open_model_worker("/nonexistent/model.onnx"), ModelLoadError);
    std::unique_ptr<InferenceService> service = open_model_worker(kModel);
    service->execute(std::make_shared<Tensor>(std::vector<int>{1, 32, 32, 1}));
    WaitFor(*service);
    EXPECT_EQ(service->peek_output()->shape()[0], 1);
}

TEST(ModelPreload, TheFactoryTakesTheModelReadInTheBackgroundOnce) {
    const std::string copy = (TestFolder("preload-taken") / "model.onnx").string();
    std::filesystem::copy_file(kModel, copy);
    int reads = 0;
    // This reader counts its calls, so the test can tell whether the model came from the
    // background read.
    preload_model(copy, [&reads](const std::string& path) {
        ++reads;
        return Model::load(path);
    });
    preload_model(copy);  // already under way: shared, not read twice
    // Called without waiting first, so it has to cope with a read still in progress. Had it loaded
    // the file by itself, the count could be 0.
    std::unique_ptr<InferenceService> service = open_model_worker(copy);
    EXPECT_EQ(reads, 1);
    service->execute(std::make_shared<Tensor>(std::vector<int>{1, 32, 32, 1}));
    WaitFor(*service);
    EXPECT_EQ(service->peek_output()->shape()[0], 1);
    // The read still counts as done after its model was taken, but there is nothing left to take.
    EXPECT_TRUE(model_preload_done(copy));
    EXPECT_FALSE(take_preloaded_model(copy));  // taken
}

TEST(ModelPreload, AFileReplacedAfterItsReadIsReadAnew) {
    const auto dir = TestFolder("preload-stale");
    const std::string path = (dir / "model.onnx").string();
    std::filesystem::copy_file(kModel, path);
    // The read is waited for before the file changes, so what it holds is the good network.
    preload_model(path);
    while (!model_preload_done(path)) std::this_thread::yield();
    // The network is replaced by a broken file: the old read must not stand in for it.
    std::ofstream(path, std::ios::trunc) << "this is not a network";
    EXPECT_FALSE(take_preloaded_model(path));
    // With the old read turned down, the file is read as it is now, and that fails.
    EXPECT_THROW(open_model_worker(path), ModelLoadError);
}

TEST(ModelPreload, ABrokenFileFailsWhereItIsTakenAndAGoodOneThenLoads) {
    const std::string path = (TestFolder("preload-broken") / "model.onnx").string();
    std::ofstream(path) << "this is not a network";
    preload_model(path);
    // The error arose in the background, but it is thrown here, to the caller who wants the model.
    EXPECT_THROW(open_model_worker(path), ModelLoadError);
    // The broken file is still in place, so the copy has to be told to overwrite it.
    std::filesystem::copy_file(kModel, path, std::filesystem::copy_options::overwrite_existing);
    EXPECT_NE(open_model_worker(path), nullptr);  // the failed read was taken with its error
}

}  // namespace
}  // namespace platform::inference

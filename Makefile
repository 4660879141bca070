# The two commands of the README: `make run` and `make test`. Each does its own set-up.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
RELEASE := build/release
TESTDIR := build/test
BENCHDIR := build/bench
FUZZDIR := build/fuzz
TSANDIR := build/tsan
CORPUS := $(abspath ../shared/corpus)
# The sanitizers' build of the tests. Line tables are enough for the
# sanitizers' reports (file:line of every frame) and cost a third less compile
# time than full debug information; a unity build compiles each target's
# sources in batches, so that the headers are read and their inline code
# compiled once a batch rather than once a file (file-local names therefore
# differ between the files of a target).
TEST_CONFIG := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DQV_SANITIZE=ON \
  -DCMAKE_UNITY_BUILD=ON
FUZZ_SECONDS ?= 60

.PHONY: setup run build test bench fuzz tsan format format-check clean

setup:
	@scripts/setup

build: setup
	cmake -S . -B $(RELEASE) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

run: build
	@if [ -x $(RELEASE)/shell/qvpdf ]; then $(RELEASE)/shell/qvpdf; else $(RELEASE)/tools/qvpdf-tool --version; fi

test: setup
	cmake -S . -B $(TESTDIR) $(GENERATOR) $(TEST_CONFIG)
	cmake --build $(TESTDIR) -j $(JOBS)
	ctest --test-dir $(TESTDIR) --output-on-failure -j $(JOBS) --timeout 600

bench: setup
	cmake -S . -B $(BENCHDIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON
	cmake --build $(BENCHDIR) -j $(JOBS)
	scripts/bench $(BENCHDIR)
	# The whole corpus sweeps of the writer, the navigation model, the images
	# against pdfimages and jbig2dec, the forms against pdftk, the form data
	# formats and the first pages drawn under the sanitizers, which `make test`
	# only samples.
	cmake -S . -B $(TESTDIR) $(GENERATOR) $(TEST_CONFIG)
	cmake --build $(TESTDIR) -j $(JOBS) --target test_pdf_document test_pdf_interactive test_imaging \
	  test_tools qvpdf-tool
	QV_CORPUS_FULL=1 $(TESTDIR)/tests/test_pdf_document --gtest_filter='Shards/WriterCorpus.*:Shards/Navigation*'
	QV_CORPUS_FULL=1 $(TESTDIR)/tests/test_pdf_interactive --gtest_filter='FormDataCorpus.*'
	QV_CORPUS_FULL=1 $(TESTDIR)/tests/test_imaging --gtest_filter='Shards/ImageCorpus.*:JBIG2Corpus.*'
	QV_CORPUS_FULL=1 $(TESTDIR)/tests/test_tools \
	  --gtest_filter='Shards/RenderCorpus.*:FormCommand.CorpusFormsListLikePdftk'
	# Every corpus file through the application's scenario.
	cmake --build $(TESTDIR) -j $(JOBS) --target test_shell qvpdf-tool
	scripts/app_corpus $(TESTDIR)

fuzz: setup
	CXX=clang++ cmake -S . -B $(FUZZDIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF -DQV_FUZZ=ON
	cmake --build $(FUZZDIR) -j $(JOBS)
	scripts/fuzz $(FUZZDIR) $(FUZZ_SECONDS)

# Every corpus file's pages interpreted on 4 threads while another thread loads
# and closes the files, then the viewer's background rendering (the task
# dispatcher, and views rendering, zooming, scrolling away from a slow page
# and closing with a render in flight), under ThreadSanitizer; any report
# fails the target.
TSAN_RUN := TSAN_OPTIONS="second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan.supp"
tsan: setup
	cmake -S . -B $(TSANDIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=ON -DQV_TSAN=ON
	cmake --build $(TSANDIR) -j $(JOBS) --target qvpdf-tool test_platform_gui test_pdf_base test_pdf_fonts test_pdf_content test_viewer
	$(TSAN_RUN) $(TSANDIR)/tools/qvpdf-tool interpret --threads 4 --churn --render $(wildcard $(CORPUS)/*/*.pdf)
	$(TSAN_RUN) QT_QPA_PLATFORM=offscreen $(TSANDIR)/tests/test_platform_gui --gtest_filter='TaskDispatcher.*'
	$(TSAN_RUN) $(TSANDIR)/tests/test_pdf_base --gtest_filter='DictionaryThreads.*'
	$(TSAN_RUN) $(TSANDIR)/tests/test_pdf_fonts --gtest_filter='EditableFont*'
	$(TSAN_RUN) $(TSANDIR)/tests/test_pdf_content --gtest_filter='FieldAppearanceTyping.*:FormValuesWhileDrawn.*'
	$(TSAN_RUN) QT_QPA_PLATFORM=offscreen $(TSANDIR)/tests/test_viewer \
	  --gtest_filter='ViewerBase.*:BackgroundService.*:Thumbnails.*:Selection.*:FormFilling.*:-ViewerBase.TheVisiblePageAgreesWithTheToolsRendering'

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails on any tracked .cpp or .h file that `make format` would change; `make
# test` runs it too (the FormatCheck test).
format-check:
	scripts/format_check

clean:
	rm -rf build

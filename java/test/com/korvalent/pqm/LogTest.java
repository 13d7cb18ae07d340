package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The log banner and where it goes. Each case runs in a JVM of its own, since init redirects the log for good. */
class LogTest {
    private static final String MONTH = "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)";
    private static final String TIME = "\\d{2}:\\d{2}:\\d{2}";

    @TempDir Path temp;

    private Path workDir() throws IOException {
        return Files.createDirectory(temp.resolve("work"));
    }

    private static List<String> lines(String text) {
        return Arrays.asList(text.split("\n", -1));
    }

    /** Checks the seven banner lines starting at line {@code from}. */
    private static void assertBanner(List<String> lines, int from) {
        assertEquals("-".repeat(60), lines.get(from));
        // The compiler's build date: month, day padded with a blank, year; then the time.
        assertTrue(lines.get(from + 1).matches("Library build: " + MONTH + " [ 1-3]\\d \\d{4} " + TIME),
                lines.get(from + 1));
        assertTrue(lines.get(from + 2).matches("Compiled with \\S.* version \\S.*"), lines.get(from + 2));
        assertEquals("Grid cell size: 8", lines.get(from + 3));
        // ctime's form, whose own line feed leaves an empty line behind it.
        assertTrue(lines.get(from + 4).matches(
                        "Log date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) " + MONTH + " [ 1-3]\\d " + TIME + " \\d{4}"),
                lines.get(from + 4));
        assertEquals("", lines.get(from + 5));
        assertEquals("SizeOf(float)=4", lines.get(from + 6));
    }

    @Test
    void initWithoutFileWritesTheBannerToStandardOutput() throws Exception {
        Path dir = workDir();
        ChildJvm run = ChildJvm.run(dir, LogProbe.class, "init-console");
        assertEquals(0, run.exitCode, run.stderr);
        List<String> out = lines(run.stdout);
        assertEquals(8, out.size(), run.stdout); // seven lines and the empty rest after the last end of line
        assertBanner(out, 0);
        assertEquals("", out.get(7));
        assertFalse(Files.exists(dir.resolve("log.txt")));
    }

    @Test
    void initWithFileSendsTheLogToLogTxtAndASecondInitAppendsABanner() throws Exception {
        Path dir = workDir();
        Files.writeString(dir.resolve("log.txt"), "old content\n");
        ChildJvm run = ChildJvm.run(dir, LogProbe.class, "init-file", "init-file");
        assertEquals(0, run.exitCode, run.stderr);
        assertEquals("", run.stdout);
        List<String> log = lines(Files.readString(dir.resolve("log.txt"), StandardCharsets.UTF_8));
        assertEquals(15, log.size());
        assertBanner(log, 0);
        assertBanner(log, 7);
    }

    @Test
    void laterDiagnosticsFollowTheBannerInTheFile() throws Exception {
        Path dir = workDir();
        ChildJvm run = ChildJvm.run(dir, LogProbe.class, "init-file", "box-piece");
        assertEquals(0, run.exitCode, run.stderr);
        List<String> log = lines(Files.readString(dir.resolve("log.txt"), StandardCharsets.UTF_8));
        assertBanner(log, 0);
        assertEquals("WorkPiece (nx ny nz)=(25 25 25) delta=(0.904977, 0.904977, 0.904977) cells=(3 3 3)",
                log.get(7));
    }

    @Test
    void logThatCannotBeOpenedLeavesStandardOutputInPlaceAndSaysSo() throws Exception {
        Path dir = workDir();
        Files.createDirectory(dir.resolve("log.txt"));
        ChildJvm run = ChildJvm.run(dir, LogProbe.class, "init-file");
        assertEquals(0, run.exitCode, run.stderr);
        assertBanner(lines(run.stdout), 0);
        assertTrue(run.stderr.contains("cannot open log.txt"), run.stderr);
    }

    @Test
    void refusedDisposalsAndAddsWriteOneLineEach() throws Exception {
        Path dir = workDir();
        ChildJvm run = ChildJvm.run(dir, LogProbe.class, "owned-items");
        assertEquals(0, run.exitCode, run.stderr);
        List<String> out = lines(run.stdout);
        assertEquals(List.of(
                        "disposePiece refused: the piece belongs to a workspace",
                        "disposeTool refused: the tool belongs to a workspace",
                        "WorkSpace_addPiece refused: the piece belongs to a workspace",
                        ""),
                out.subList(1, out.size()), run.stdout);
        assertTrue(out.get(0).startsWith("WorkPiece (nx ny nz)=("), out.get(0));
    }
}

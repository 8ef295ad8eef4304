# Read by CTest after the test lists. Tests that measure the process's
# memory while a loopback source floods it, and the archive attacks that run
# six copies of the program at once, run alone: beside a full parallel run on
# a busy two-core machine their waits ran out.
set_tests_properties(
    ResultsSourceFaults.EventCalendarKeepsTheEventsOnScreenAndInTheCache
    ResultsSourceFaults.EquityListKeepsTheHeldListOnScreenAndInTheCache
    ResultsSourceFaults.ScannerKeepsTheLastGoodCapsInTheCache
    ResultsSourceFaults.RedirectWithAnEndlessBodyIsFollowedWithoutReadingIt
    IPOServiceFaults.ListKeepsTheHeldListOnScreenAndInTheCache
    IPOServiceFaults.DetailKeepsTheHeldPageOnScreenAndInTheCache
    IPOServiceFaults.RedirectWithAnEndlessBodyIsFollowedWithoutReadingIt
    HttpClient.BodyPastTheLargestIsStoppedAndItsMemoryGivenBack
    UpdateStaging.NetworkFaultsOnTheListEndTheCheckWithTheirTexts
    SelfUpdateEndToEnd.AttacksInTheArchiveAreRefusedAndTheOldBuildStillStarts
    PROPERTIES RUN_SERIAL TRUE)

# The end-to-end update tests start the program a dozen times each; under the
# sanitizers on a busy two-core machine some took longer than the five
# minutes every other test is given.
set_tests_properties(
    SelfUpdateEndToEnd.CheckDownloadStageAndInstallAtQuit
    SelfUpdateEndToEnd.StagedBuildIsInstalledAtLaunchAndTheOldCopyKeptUntilHealthy
    SelfUpdateEndToEnd.StagedBuildThatFailsItsChecksIsRemovedAndDownloadedAfresh
    SelfUpdateEndToEnd.AttacksOnTheListAreRefusedAndTheOldBuildStillStarts
    SelfUpdateEndToEnd.AttacksInTheArchiveAreRefusedAndTheOldBuildStillStarts
    SelfUpdateEndToEnd.KillDuringAnInstallLeavesAnAppThatStarts
    SelfUpdateEndToEnd.BuildThatNeverFinishesStartingIsRolledBack
    PROPERTIES TIMEOUT 900)
